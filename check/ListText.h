#pragma once

#include <span>
#include <string>

namespace quorvane {

// The results list as text: each row's text followed by a tab and a line feed, marker rows
// included, bytes unchanged. An empty list gives the empty text.
inline std::string ListToText(std::span<const std::string> rows)
{
    std::size_t size = 0;
    for (const std::string& row : rows) {
        size += row.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const std::string& row : rows) {
        text += row;
        text += '\t';
        text += '\n';
    }
    return text;
}

} // namespace quorvane
