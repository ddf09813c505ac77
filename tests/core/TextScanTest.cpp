/*
 * Checks two in-place string helpers used on link values. NormaliseLink trims whitespace and
 * flattens line feeds. DecodeCharacterReferences expands named and numeric references in a single
 * pass.
 */
#include "reader/TextScan.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Only the ends are trimmed of space, tab, vertical tab, form feed, CR and LF. Inside, a line feed
// becomes a space, while CR and tab stay as they are.
TEST(TextScan, NormaliseLinkTrimsAndTurnsLineFeedsIntoSpaces)
{
    struct Case
    {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"\na\nb ", "a b"},
        {" \t\v\fx\r\n", "x"},
        {"a\r\tb", "a\r\tb"},
        {"", ""},
        {" \n ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string value = c.value;
        NormaliseLink(value);
        EXPECT_EQ(value, c.expected);
    }
}

// A single pass means "&amp;amp;" yields "&amp;", not "&". Zero, a surrogate, a value past the
// code point range and an overflowing number all yield the same three-byte sequence. A reference
// with no digits, or with bad ones, stays as text, while "&#65" without ';' still decodes.
TEST(TextScan, CharacterReferencesAreDecodedOnce)
{
    struct Case
    {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"a?x=1&amp;y=2", "a?x=1&y=2"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&#233;&#x20AC;&#x1F600;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"&amp;amp;", "&amp;"},
        {"&#38;lt;", "&lt;"},
        {"caf&eacute;&nbsp;&copy;&AMP;&amp", "caf\xC3\xA9\xC2\xA0\xC2\xA9&&"},
        {"&sol;&colon;&NewLine;&NotEqualTilde;", "/:\n\xE2\x89\x82\xCC\xB8"},
        // A legacy name without ';' followed by a letter, a digit or '=' is text in an attribute.
        {"?a=1&copy=2&not3&notit;&notin;", "?a=1&copy=2&not3&notit;\xE2\x88\x89"},
        {"&Unknown;&amp ;&", "&Unknown;& ;&"},
        {"&#;&#x;&#65&#xZ1;&#66x", "&#;&#x;A&#xZ1;Bx"},
        {"&#0;&#xD800;&#1114112;&#99999999999999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&#x80;&#150;&#x81;&#1;", "\xE2\x82\xAC\xE2\x80\x93\xC2\x81\x01"},
        {"a&", "a&"},
        {"&&amp;&", "&&&"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string value = c.value;
        DecodeCharacterReferences(value);
        EXPECT_EQ(value, c.expected);
    }
}

} // namespace
} // namespace quorvane
