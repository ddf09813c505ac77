/*
 * Tests BlocksSetAside, which hides the blocks between an opening and a closing marker in a string
 * for as long as it lives. It offers the remaining text through Kept() and puts the string back
 * exactly when destroyed. StripBlocks supplies the kept text each case should see.
 */
#include "reader/BlocksSetAside.h"

#include "reader/TextScan.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(BlocksSetAside, KeepsWhatStrippingKeepsAndRestoresTheTextExactly)
{
    const char* const texts[] = {
        "",
        "no blocks at all",
        "<!--x-->",
        "<!-- a -->middle<!-- b -->",
        "a<!--1--><!--2-->b<!--3-->c",
        "kept <!-- unclosed to the end",
        "x<!-- <!-- not nested -->y-->z",
        "ends inside a marker <!-",
        "a<!---->b<!-- --> -->c",
    };
    for (const std::string original : texts) {
        SCOPED_TRACE(original);
        std::string text = original;
        std::string stripped = original;
        StripBlocks(stripped, "<!--", "-->");
        {
            const BlocksSetAside aside(text, text.size(), "<!--", "-->");
            EXPECT_EQ(aside.Kept(), stripped);
        }
        EXPECT_EQ(text, original);
    }
}

TEST(BlocksSetAside, NestedSetAsidesUndoInTurn)
{
    const std::string original = "<a href='1'><!-- <script> --><script>x<!-- </script>y--></SCRIPT >z";
    std::string expected = original;
    StripBlocks(expected, "<!--", "-->");
    StripBlocks(expected, "<script", "/script>");
    std::string text = original;
    {
        const BlocksSetAside comments(text, text.size(), "<!--", "-->");
        // The second aside covers only the first Kept().size() characters, the text left once
        // comments are set aside. Destruction in reverse order undoes scripts first, then
        // comments.
        const BlocksSetAside scripts(text, comments.Kept().size(), "<script", "/script>");
        EXPECT_EQ(scripts.Kept(), expected);
    }
    EXPECT_EQ(text, original);
}

} // namespace
} // namespace quorvane
