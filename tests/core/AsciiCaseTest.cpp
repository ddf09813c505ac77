/*
 * Tests FindNoCase, which returns the offset of a token in the text from a start position, folding
 * only ASCII letters, or kNotFound.
 */
#include "net/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(AsciiCase, FindNoCaseIgnoresAsciiCaseOnly)
{
    struct Case
    {
        std::string text;
        const char* token;
        std::size_t start;
        std::size_t expected;
    };
    // A start at or past the end gives kNotFound, and an empty token is found at the start. Bytes
    // 0xC4 and 0xE4 differ only in the ASCII case bit yet do not match, and an embedded NUL does
    // not end the text.
    const Case cases[] = {
        {"<A HREF=\"x\">", "href=\"", 0, 3},
        {"href=", "HREF=", 1, kNotFound},
        {"", "src=\"", 0, kNotFound},
        {"abc", "bc", 0, 1},
        {"abc", "a", 3, kNotFound},
        {"abc", "a", 7, kNotFound},
        {"<<!--", "<!--", 0, 1},
        {"xSCRIPT", "script", 0, 1},
        {"\xC4", "\xE4", 0, kNotFound},
        {std::string("a\0b", 3), "B", 0, 2},
        {"abc", "", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.token);
        EXPECT_EQ(FindNoCase(c.text, c.token, c.start), c.expected);
    }
}

} // namespace
} // namespace quorvane
