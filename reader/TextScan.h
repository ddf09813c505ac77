#pragma once

#include "net/AsciiCase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

// Marker searches and value clean-up used while scanning a page's text. Pure byte operations.

// Removes from `text` every block that runs from `startMarker` through the next `endMarker` (found
// ignoring ASCII case; blocks do not nest). An unclosed block removes everything after its start.
void StripBlocks(std::string& text, std::string_view startMarker, std::string_view endMarker);

// Trims blanks at both ends, then turns every line feed left inside into a space.
void NormaliseLink(std::string& value);

// Decodes every character reference of an attribute value once, from left to right, as HTML does:
// all of HTML's named references, the legacy ones also without their ';' unless a letter, digit or
// '=' follows, and numeric ones with or without ';' (0, surrogates and values past U+10FFFF become
// U+FFFD, 0x80 to 0x9F the characters of windows-1252). Every other ampersand stays as written.
void DecodeCharacterReferences(std::string& value);

// Appends `codePoint` to `out` in UTF-8; a code point that UTF-8 cannot carry becomes U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// The character that byte 0x80 to 0x9F stands for in windows-1252, or the byte itself where that
// encoding leaves it undefined. The same table maps numeric references in that range.
[[nodiscard]] std::uint32_t Windows1252CodePoint(unsigned char byte);

} // namespace quorvane
