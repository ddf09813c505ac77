/*
 * Only string 101 has text; every other identifier yields an empty view.
 */
#include "res/Strings.h"

#include "res/ResourceIds.h"

namespace quorvane::res {

std::string_view LoadString(int id)
{
    if (id == kAboutCommandTextId) {
        return "&About Quorvane...";
    }
    return {};
}

} // namespace quorvane::res
