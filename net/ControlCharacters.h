#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// One UTF-8 sequence at the start of a text: its length and character; length 0 when the text
// does not start with a well-formed sequence (overlong forms and surrogates are not).
struct Utf8Character
{
    std::size_t length = 0;
    char32_t code = 0;
};
[[nodiscard]] Utf8Character FirstUtf8Character(std::string_view text);

// Characters a terminal may act on instead of showing: C0 controls, DEL and C1 controls.
[[nodiscard]] constexpr bool IsControlCharacter(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Unicode format controls that reorder the text around them (the bidirectional marks, embeddings,
// overrides and isolates): with them, text shows in another order than it reads, so a reflected
// "gpj.exe" can show as "exe.jpg".
[[nodiscard]] constexpr bool IsFormatControl(char32_t code)
{
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// `address` with every control character, format control, and byte that is not part of
// well-formed UTF-8 percent-encoded; other characters, non-ASCII letters included, stay as they are.
[[nodiscard]] std::string PercentEncodeControls(std::string_view address);

// `text` with every control character, and every byte that is not part of well-formed UTF-8,
// written as "\xHH" for each of its bytes, and every format control as "\uHHHH", so that it shows
// rather than acts on a terminal or a page.
[[nodiscard]] std::string EscapeControls(std::string_view text);

// `text` with only its format controls written as "\uHHHH": for a display that shows control
// characters and broken UTF-8 harmlessly by itself.
[[nodiscard]] std::string EscapeFormatControls(std::string_view text);

} // namespace quorvane
