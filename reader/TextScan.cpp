#include "reader/TextScan.h"

#include "net/AsciiCase.h"
#include "net/Trim.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quorvane {

namespace {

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

int DigitValue(char byte, bool hex)
{
    if (byte >= '0' && byte <= '9') {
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
// reference, or 0 when it is not one (no digits, or no closing ';').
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
        codePoint = codePoint > 0x10FFFF ? codePoint : codePoint * (hex ? 16 : 10) + digit;
    }
    if (pos == digitsStart || pos >= text.size() || text[pos] != ';') {
        return 0;
    }
    AppendUtf8(out, codePoint);
    return pos + 1;
}

struct NamedReference
{
    std::string_view name;
    char byte;
};

constexpr NamedReference kNamedReferences[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

} // namespace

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
        } else {
            for (const NamedReference& named : kNamedReferences) {
                if (rest.substr(0, named.name.size()) == named.name) {
                    out += named.byte;
                    used = named.name.size();
                    break;
                }
            }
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

std::optional<std::string> FindBaseHref(std::string_view text)
{
    constexpr std::string_view kTagStart = "<base";
    const std::size_t size = text.size();
    const auto skipBlanks = [&text, size](std::size_t pos) {
        while (pos < size && IsBlank(text[pos])) {
            ++pos;
        }
        return pos;
    };
    std::size_t pos = 0;
    while ((pos = FindNoCase(text, kTagStart, pos)) != kNotFound) {
        pos += kTagStart.size();
        // "<basefont" and the like are other tags.
        if (pos < size && !IsBlank(text[pos]) && text[pos] != '/' && text[pos] != '>') {
            continue;
        }
        for (;;) {
            while (pos < size && (IsBlank(text[pos]) || text[pos] == '/')) {
                ++pos;
            }
            if (pos >= size || text[pos] == '>') {
                break;
            }
            const std::size_t nameStart = pos;
            while (pos < size && !IsBlank(text[pos]) && text[pos] != '/' && text[pos] != '>' &&
                   text[pos] != '=') {
                ++pos;
            }
            const std::string_view name = text.substr(nameStart, pos - nameStart);
            pos = skipBlanks(pos);
            if (pos >= size || text[pos] != '=') {
                continue;
            }
            pos = skipBlanks(pos + 1);
            std::string_view value;
            if (pos < size && (text[pos] == '"' || text[pos] == '\'')) {
                const std::size_t close = text.find(text[pos], pos + 1);
                if (close == std::string_view::npos) {
                    return std::nullopt;
                }
                value = text.substr(pos + 1, close - pos - 1);
                pos = close + 1;
            } else {
                const std::size_t valueStart = pos;
                while (pos < size && !IsBlank(text[pos]) && text[pos] != '>') {
                    ++pos;
                }
                value = text.substr(valueStart, pos - valueStart);
            }
            if (name.size() == 4 && FindNoCase(name, "href", 0) == 0) {
                return std::string(value);
            }
        }
    }
    return std::nullopt;
}

} // namespace quorvane
