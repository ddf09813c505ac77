#pragma once

#include "net/AsciiCase.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// Marker searches and value clean-up used while scanning a page's text. Pure byte operations.

// Removes from `text` every block that runs from `startMarker` through the next `endMarker` (found
// ignoring ASCII case; blocks do not nest). An unclosed block removes everything after its start.
void StripBlocks(std::string& text, std::string_view startMarker, std::string_view endMarker);

// Calls keep(position, count) for each run of `text` outside those blocks, in order.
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

// Trims blanks at both ends, then turns every line feed left inside into a space.
void NormaliseLink(std::string& value);

// Decodes &amp; &lt; &gt; &quot; &apos; &#NN; and &#xHH; once, from left to right; every other
// ampersand stays as written. Numeric references become UTF-8; an invalid code point becomes U+FFFD.
void DecodeCharacterReferences(std::string& value);

// The href value of the first <base> tag that has one, as written between its quotes (or unquoted);
// nothing when no base tag carries an href.
[[nodiscard]] std::optional<std::string> FindBaseHref(std::string_view text);

} // namespace quorvane
