#pragma once

#include <span>
#include <string_view>

namespace quorvane::res {

// One item of a popup menu; a separator has command 0 and no text.
struct MenuItem
{
    int command = 0;
    std::string_view text;

    [[nodiscard]] bool IsSeparator() const { return command == 0; }
};

// The results list's context menu (138), top to bottom.
std::span<const MenuItem> ResultsMenu();

} // namespace quorvane::res
