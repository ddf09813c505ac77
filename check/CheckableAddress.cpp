#include "check/CheckableAddress.h"

#include "net/AsciiCase.h"
#include "net/Trim.h"
#include "reader/LinkResolver.h"

namespace quorvane {

bool HasCheckableScheme(std::string_view typed)
{
    const std::string_view address = TrimBlanks(typed);
    const std::string_view scheme = SchemeOf(address);
    if (scheme.empty() || EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "https")) {
        return true;
    }
    // "host:port", maybe followed by a path, query or fragment: digits up to the end or a delimiter.
    const std::string_view rest = address.substr(scheme.size() + 1);
    const std::size_t end = rest.find_first_of("/?#");
    const std::string_view port = rest.substr(0, end);
    if (port.empty()) {
        return false;
    }
    for (const char c : port) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace quorvane
