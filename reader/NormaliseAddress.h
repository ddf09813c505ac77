#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Turns a typed address into the address to fetch: blanks trimmed at both ends; an address that
// starts with http:// or https:// in any letter case keeps its scheme, written in lower case; any
// other text gets http:// in front.
[[nodiscard]] std::string NormaliseAddress(std::string_view typed);

} // namespace quorvane
