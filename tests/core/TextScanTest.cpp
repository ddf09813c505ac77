#include "reader/TextScan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvane {
namespace {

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
        {"&nbsp;&copy;&AMP;&amp", "&nbsp;&copy;&AMP;&amp"},
        {"&#;&#x;&#65&#xZ1;", "&#;&#x;&#65&#xZ1;"},
        {"&#0;&#xD800;&#1114112;&#99999999999999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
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

TEST(TextScan, BaseHrefIsTheFirstBaseTagThatHasOne)
{
    struct Case
    {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"<head><base href=\"http://x/a/\"></head>", "http://x/a/"},
        {"<BASE HREF='a/' target=_top>", "a/"},
        {"<base href = \"d/\" />", "d/"},
        {"<base href=c/>", "c/"},
        {"<base target=\"_top\"><base href=\"b/\">", "b/"},
        {"<base data-href=\"x\" href=\"y\">", "y"},
        {"<base href=\"\">", ""},
        {"<basefont href=\"x\">", std::nullopt},
        {"<base href=\"unclosed>", std::nullopt},
        {"<base", std::nullopt},
        {"<p>no base</p>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindBaseHref(c.text), c.expected);
    }
}

} // namespace
} // namespace quorvane
