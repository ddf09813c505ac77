#pragma once

#include <string_view>

namespace quorvane::res {

// The program's string table: the text of string `id`, empty when there is none.
std::string_view LoadString(int id);

} // namespace quorvane::res
