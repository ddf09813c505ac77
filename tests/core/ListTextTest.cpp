/*
 * Checks that ListToText writes each row's bytes unchanged, followed by a tab and a line feed,
 * with no heading or escaping.
 */
#include "check/ListText.h"

#include "check/MarkerTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvane;

namespace {

struct ListTextCase
{
    const char* name;
    std::vector<std::string> rows;
    std::string text;
};

// An empty row still yields a tab and line feed, and the byte \xe9 and the quotes pass through as
// they are.
const ListTextCase kListTextCases[] = {
    {"empty list", {}, ""},
    {"heading and link",
     {"Links Detected:", "http://server/a.html"},
     "Links Detected:\t\nhttp://server/a.html\t\n"},
    {"separator row is a lone tab", {"", "Images Detected:"}, "\t\nImages Detected:\t\n"},
    {"markers are exported as they stand",
     {"Please Wait...", "Unable to Get Links at URL...", "No Links or Images Detected."},
     "Please Wait...\t\nUnable to Get Links at URL...\t\nNo Links or Images Detected.\t\n"},
    {"bytes unchanged", {"http://server/caf\xe9?a=1&b=\"2\""}, "http://server/caf\xe9?a=1&b=\"2\"\t\n"},
};

} // namespace

TEST(ListText, EachRowIsItsTextATabAndALineFeed)
{
    for (const auto& c : kListTextCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListToText(c.rows), c.text);
    }
}
