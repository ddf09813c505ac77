#include "reader/TextScan.h"

#include "net/AsciiCase.h"
#include "net/Trim.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

namespace quorvane {

namespace {

struct NamedReference
{
    std::string_view name;
    std::string_view text;
};

constexpr NamedReference kNamedReferences[] = {
#include "reader/NamedCharacterReferences.inc"
};

// The longest legacy name (one that may stand without ';'), such as "middot".
constexpr std::size_t kLongestLegacyName = 6;

constexpr bool IsAsciiDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

constexpr bool IsAsciiAlphanumeric(char byte)
{
    return IsAsciiDigit(byte) || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

const NamedReference* FindNamed(std::string_view name)
{
    const auto* const end = std::end(kNamedReferences);
    const auto* found = std::lower_bound(
        std::begin(kNamedReferences), end, name, [](const NamedReference& entry, std::string_view sought) {
            return entry.name < sought;
        });
    return found != end && found->name == name ? found : nullptr;
}

int DigitValue(char byte, bool hex)
{
    if (IsAsciiDigit(byte)) {
        return byte - '0';
    }
    if (hex) {
        const char lower = LowerAscii(byte);
        if (lower >= 'a' && lower <= 'f') {
            return lower - 'a' + 10;
        }
    }
    return -1;
}

// Decodes the numeric reference whose "&#" stands at the start of `text`; the length of the
// reference, or 0 when it is none (no digits).
std::size_t DecodeNumeric(std::string_view text, std::string& out)
{
    std::size_t pos = 2;
    const bool hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
    if (hex) {
        ++pos;
    }
    const std::size_t digitsStart = pos;
    std::uint32_t codePoint = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = DigitValue(text[pos], hex);
        if (digit < 0) {
            break;
        }
        // Saturate instead of overflowing: anything this large is no code point anyway.
        codePoint = codePoint > 0x10FFFF ? codePoint
                                         : codePoint * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (pos == digitsStart) {
        return 0;
    }
    if (pos < text.size() && text[pos] == ';') {
        ++pos;
    }
    if (codePoint >= 0x80 && codePoint <= 0x9F) {
        codePoint = Windows1252CodePoint(static_cast<unsigned char>(codePoint));
    }
    AppendUtf8(out, codePoint);
    return pos;
}

// Decodes the named reference whose "&" stands at the start of `text`: the longest name that
// matches; the length of the reference, or 0 when it is none.
std::size_t DecodeNamed(std::string_view text, std::string& out)
{
    std::size_t nameEnd = 1;
    while (nameEnd < text.size() && IsAsciiAlphanumeric(text[nameEnd])) {
        ++nameEnd;
    }
    // Names that end in ';' are only ever the whole run of letters and digits with its ';'.
    if (nameEnd < text.size() && text[nameEnd] == ';') {
        if (const NamedReference* named = FindNamed(text.substr(1, nameEnd))) {
            out += named->text;
            return nameEnd + 1;
        }
    }
    for (std::size_t length = std::min(nameEnd - 1, kLongestLegacyName); length > 0; --length) {
        const NamedReference* named = FindNamed(text.substr(1, length));
        if (named == nullptr) {
            continue;
        }
        // In an attribute value a legacy name followed by a letter, a digit or '=' is no reference,
        // so that query strings such as "?a=1&copy=2" keep their text.
        const std::size_t end = 1 + length;
        if (end < text.size() && (IsAsciiAlphanumeric(text[end]) || text[end] == '=')) {
            return 0;
        }
        out += named->text;
        return end;
    }
    return 0;
}

// Calls keep(position, count) for each run of `text` outside the blocks that StripBlocks removes.
template <class Keep>
void ForEachKeptRun(std::string_view text,
                    std::string_view startMarker,
                    std::string_view endMarker,
                    Keep keep)
{
    std::size_t pos = 0;
    for (;;) {
        const std::size_t start = FindNoCase(text, startMarker, pos);
        if (start == kNotFound) {
            keep(pos, text.size() - pos);
            return;
        }
        keep(pos, start - pos);
        const std::size_t end = FindNoCase(text, endMarker, start + startMarker.size());
        if (end == kNotFound) {
            return;
        }
        pos = end + endMarker.size();
    }
}

} // namespace

void AppendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        codePoint = 0xFFFD;
    }
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::uint32_t Windows1252CodePoint(unsigned char byte)
{
    static constexpr std::array<std::uint16_t, 32> kHigh = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : byte;
}

void StripBlocks(std::string& text, std::string_view startMarker, std::string_view endMarker)
{
    // Kept bytes move towards the front in place: the write position never passes the read position.
    std::size_t kept = 0;
    ForEachKeptRun(text, startMarker, endMarker, [&text, &kept](std::size_t from, std::size_t count) {
        if (from != kept && count != 0) {
            std::memmove(text.data() + kept, text.data() + from, count);
        }
        kept += count;
    });
    text.resize(kept);
}

void NormaliseLink(std::string& value)
{
    const std::string_view kept = TrimBlanks(value);
    const auto begin = static_cast<std::size_t>(kept.data() - value.data());
    value.erase(begin + kept.size());
    value.erase(0, begin);
    for (char& byte : value) {
        if (byte == '\n') {
            byte = ' ';
        }
    }
}

void DecodeCharacterReferences(std::string& value)
{
    std::size_t amp = value.find('&');
    if (amp == std::string::npos) {
        return;
    }
    std::string out(value, 0, amp);
    const std::string_view text(value);
    while (amp < text.size()) {
        const std::string_view rest = text.substr(amp);
        std::size_t used = 0;
        if (rest.size() > 1 && rest[1] == '#') {
            used = DecodeNumeric(rest, out);
        } else if (rest.size() > 1 && IsAsciiAlphanumeric(rest[1])) {
            used = DecodeNamed(rest, out);
        }
        if (used == 0) {
            out += '&';
            used = 1;
        }
        const std::size_t next = std::min(text.find('&', amp + used), text.size());
        out.append(text.substr(amp + used, next - amp - used));
        amp = next;
    }
    value = std::move(out);
}

} // namespace quorvane
