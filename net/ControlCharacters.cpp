/*
 * Decodes a text one UTF-8 sequence at a time and rewrites it so that control characters,
 * bidirectional format controls and ill-formed bytes are shown rather than acted on. The three
 * public functions differ only in the Escape mode they pass to Replaced. Replaced walks the text
 * with FirstUtf8Character and decides for each character whether to copy it, percent-encode its
 * bytes or backslash-escape it.
 */
#include "net/ControlCharacters.h"

namespace quorvane {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// How Replaced writes what must not be written as it is.
enum class Escape
{
    // Each byte as "%HH", for an address.
    Percent,
    // Each byte as "\xHH", a format control as "\uHHHH", for other text.
    Backslash,
    // Only format controls, as "\uHHHH".
    FormatOnly
};

void AppendHex(std::string& out, char32_t value, int digits)
{
    // The highest digit comes first: with 4 digits and value 0x202E, the shifts 12, 8, 4 and 0
    // give "202E".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kHex[(value >> shift) & 0x0Fu];
    }
}

// Copies `text` to the result, writing control characters, format controls and broken UTF-8 as
// `escape` says.
std::string Replaced(std::string_view text, Escape escape)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const Utf8Character character = FirstUtf8Character(text);
        // A byte that does not start a well-formed sequence is taken alone, so each step advances
        // at least one byte and the loop ends.
        const std::size_t length = character.length == 0 ? 1 : character.length;
        const bool format = character.length != 0 && IsFormatControl(character.code);
        const bool control = character.length == 0 || IsControlCharacter(character.code);
        // In Percent mode a format control falls to the next branch, and each of its bytes is
        // written; U+202E becomes "%E2%80%AE".
        if (format && escape != Escape::Percent) {
            out += "\\u";
            AppendHex(out, character.code, 4);
        } else if ((format || control) && escape != Escape::FormatOnly) {
            for (std::size_t at = 0; at < length; ++at) {
                out += escape == Escape::Percent ? "%" : "\\x";
                AppendHex(out, static_cast<unsigned char>(text[at]), 2);
            }
        } else {
            // In FormatOnly mode, controls and broken bytes are copied unchanged.
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

} // namespace

Utf8Character FirstUtf8Character(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {1, lead};
    }
    std::size_t length = 0;
    char32_t code = 0;
    // Lead bytes 0xC0 and 0xC1 are absent because they could only start overlong two-byte forms.
    // Leads above 0xF4 would go past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return {};
    }
    // A sequence that the end of the text cuts short counts as ill-formed.
    if (text.size() < length) {
        return {};
    }
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0u) != 0x80u) {
            return {};
        }
        code = (code << 6) | (byte(at) & 0x3Fu);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. Also rejects values
    // past U+10FFFF and UTF-16 surrogates.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {length, code};
}

std::string PercentEncodeControls(std::string_view address)
{
    return Replaced(address, Escape::Percent);
}

std::string EscapeControls(std::string_view text)
{
    return Replaced(text, Escape::Backslash);
}

std::string EscapeFormatControls(std::string_view text)
{
    return Replaced(text, Escape::FormatOnly);
}

} // namespace quorvane
