#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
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

namespace detail {

// FindNoCase is defined in this header, not in a source file, so that a scan for a constant marker
// inlines it and works out the marker's anchor at compile time.
constexpr std::array<char, 256> MakeLowerTable()
{
    std::array<char, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = LowerAscii(static_cast<char>(i));
    }
    return table;
}

// A table lookup is cheaper than LowerAscii's two comparisons in the hot loop of a page scan.
inline constexpr std::array<char, 256> kLower = MakeLowerTable();

inline char LowerByte(char byte)
{
    return kLower[static_cast<unsigned char>(byte)];
}

} // namespace detail

// Returned by FindNoCase when the token does not occur.
inline constexpr std::size_t kNotFound = std::string_view::npos;

// The first position at or after `start` where `token` occurs in `text`, ignoring the case of
// ASCII letters only; kNotFound when it does not occur. An empty token is found at `start` unless
// that lies past the end.
[[nodiscard]] inline std::size_t FindNoCase(std::string_view text, std::string_view token, std::size_t start)
{
    if (token.empty()) {
        return start <= text.size() ? start : kNotFound;
    }
    if (start >= text.size() || token.size() > text.size() - start) {
        return kNotFound;
    }
    const std::size_t last = text.size() - token.size();
    const auto matchesAt = [&text, &token](std::size_t p) {
        for (std::size_t i = 0; i < token.size(); ++i) {
            if (detail::LowerByte(text[p + i]) != detail::LowerByte(token[i])) {
                return false;
            }
        }
        return true;
    };
    // A byte of the token that has no other case can be sought with memchr, which is many times
    // faster than comparing at every position; every marker of a page scan has one.
    std::size_t anchor = 0;
    while (anchor < token.size() && detail::LowerByte(token[anchor]) != UpperAscii(token[anchor])) {
        ++anchor;
    }
    if (anchor == token.size()) {
        for (std::size_t p = start; p <= last; ++p) {
            if (matchesAt(p)) {
                return p;
            }
        }
        return kNotFound;
    }
    const char* const data = text.data();
    std::size_t p = start;
    while (p <= last) {
        const void* hit = std::memchr(data + p + anchor, token[anchor], last - p + 1);
        if (hit == nullptr) {
            return kNotFound;
        }
        p = static_cast<std::size_t>(static_cast<const char*>(hit) - data) - anchor;
        if (matchesAt(p)) {
            return p;
        }
        ++p;
    }
    return kNotFound;
}

} // namespace quorvane
