#pragma once

#include <string_view>

namespace quorvane {

// Whether a typed address is one a check can fetch: it names no scheme (http:// is then assumed),
// or http or https in any letter case. "localhost:8080" names a host and port, not a scheme;
// "ftp://x", "file:///x" and "mailto:x" are refused. Blanks at either end are ignored.
[[nodiscard]] bool HasCheckableScheme(std::string_view typed);

} // namespace quorvane
