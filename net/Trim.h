#pragma once

#include <cstddef>
#include <string_view>

namespace quorvane {

// True for the blanks of ASCII text: space, tab, line feed, vertical tab, form feed, carriage return.
[[nodiscard]] constexpr bool IsBlank(char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// `text` without the bytes at its end for which `isTrimmed` holds.
template <class Predicate>
[[nodiscard]] constexpr std::string_view TrimEndIf(std::string_view text, Predicate isTrimmed)
{
    while (!text.empty() && isTrimmed(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// `text` without the bytes at either end for which `isTrimmed` holds.
template <class Predicate>
[[nodiscard]] constexpr std::string_view TrimIf(std::string_view text, Predicate isTrimmed)
{
    std::size_t first = 0;
    while (first < text.size() && isTrimmed(text[first])) {
        ++first;
    }
    return TrimEndIf(text.substr(first), isTrimmed);
}

// `text` without the blanks at its ends.
[[nodiscard]] constexpr std::string_view TrimBlanks(std::string_view text)
{
    return TrimIf(text, [](char byte) { return IsBlank(byte); });
}

} // namespace quorvane
