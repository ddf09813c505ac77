#include "net/AsciiCase.h"

#include <array>
#include <cstring>

namespace quorvane {

namespace {

constexpr std::array<char, 256> MakeLowerTable()
{
    std::array<char, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = LowerAscii(static_cast<char>(i));
    }
    return table;
}

// A table lookup is cheaper than LowerAscii's two comparisons in the hot loop of a page scan.
constexpr std::array<char, 256> kLower = MakeLowerTable();

char Lower(char byte)
{
    return kLower[static_cast<unsigned char>(byte)];
}

} // namespace

std::size_t FindNoCase(std::string_view text, std::string_view token, std::size_t start)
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
            if (Lower(text[p + i]) != Lower(token[i])) {
                return false;
            }
        }
        return true;
    };
    // A byte of the token that has no other case can be sought with memchr, which is many times
    // faster than comparing at every position; every marker of a page scan has one.
    std::size_t anchor = 0;
    while (anchor < token.size() && Lower(token[anchor]) != UpperAscii(token[anchor])) {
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
