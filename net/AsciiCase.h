#pragma once

#include <algorithm>
#include <cstddef>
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

// Returned by FindNoCase when the token does not occur.
inline constexpr std::size_t kNotFound = std::string_view::npos;

// The first position at or after `start` where `token` occurs in `text`, ignoring the case of
// ASCII letters only; kNotFound when it does not occur. An empty token is found at `start` unless that lies
// past the end.
[[nodiscard]] std::size_t FindNoCase(std::string_view text, std::string_view token, std::size_t start);

} // namespace quorvane
