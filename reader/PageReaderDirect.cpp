#include "reader/PageReader.h"

#include <cstdio>

namespace quorvane {

void PageReader::FetchDirect(const std::string& pageAddress)
{
    static_cast<void>(pageAddress);
    // The direct client is not built yet: report the fetch as failed, without a status.
    char text[64];
    std::snprintf(text, sizeof text, "Error %d fetching resource", 0);
    failed = true;
    errorText = text;
}

} // namespace quorvane
