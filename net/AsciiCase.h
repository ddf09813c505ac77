#pragma once

#include <algorithm>
#include <string_view>

namespace quorvane {

// Letter case of ASCII only, whatever the process's locale: protocol names, header names and
// markup markers are ASCII, and a locale's own case rules (such as Turkish dotted and dotless i)
// must not change what matches.

[[nodiscard]] constexpr char LowerAscii(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

[[nodiscard]] constexpr char UpperAscii(char byte)
{
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

[[nodiscard]] constexpr bool SameNoCase(char a, char b)
{
    return LowerAscii(a) == LowerAscii(b);
}

[[nodiscard]] constexpr bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameNoCase);
}

[[nodiscard]] constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace quorvane
