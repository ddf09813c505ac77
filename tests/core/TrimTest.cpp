/*
 * Checks that TrimBlanks strips space, tab, newline, vertical tab, form feed and carriage return
 * from both ends, and that TrimEndIf with IsBlank strips them from the end only, leaving inner
 * blanks and every other byte alone.
 */
#include "net/Trim.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quorvane {
namespace {

TEST(Trim, BlanksGoFromTheEndsOnly)
{
    struct Case
    {
        std::string_view text;
        std::string_view trimmed;
        std::string_view endTrimmed;
    };
    const Case cases[] = {
        {" \t\n\v\f\ra b\r\n", "a b", " \t\n\v\f\ra b"},
        {"a \n b", "a \n b", "a \n b"},
        {" \r\n ", "", ""},
        {"", "", ""},
        // Other control bytes and non-ASCII bytes are no blanks.
        {"\x01x\x7F", "\x01x\x7F", "\x01x\x7F"},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed);
        EXPECT_EQ(TrimEndIf(c.text, IsBlank), c.endTrimmed);
    }
}

} // namespace
} // namespace quorvane
