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

// `address` with every control character, and every byte that is not part of well-formed UTF-8,
// percent-encoded; other characters, non-ASCII letters included, stay as they are.
[[nodiscard]] std::string PercentEncodeControls(std::string_view address);

// `text` with every control character, and every byte that is not part of well-formed UTF-8,
// written as "\xHH" for each of its bytes, so that it shows rather than acts on a terminal.
[[nodiscard]] std::string EscapeControls(std::string_view text);

} // namespace quorvane
