/*
 * Tests the two halves of fragment matching. CollectFragmentTargets must find the ids and anchor
 * names that a browser would, decoding character references and honouring the page's declared
 * encoding. DecodeFragment turns a fragment's percent-escapes into UTF-8. The targets are compared
 * as sets, so their order and any repeats do not matter.
 */
#include "reader/FragmentTargets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvane {
namespace {

TEST(FragmentTargets, IdsOfEveryElementAndNamesOfAnchorsAsABrowserReadsThem)
{
    struct Case
    {
        const char* what;
        std::string page;
        std::string contentType;
        std::set<std::string> targets;
    };
    // Only a elements give names; form, input and img names, and an empty id, yield nothing. An
    // unknown reference stays as written. The last page is 12 raw bytes that include a NUL and
    // must yield no targets.
    const Case cases[] = {
        {"an id on any element, case kept",
         "<h2 id=Intro>i</h2><div id='b'><span id=\"c d\"></span></div><svg><circle id=dot /></svg>",
         "text/html",
         {"Intro", "b", "c d", "dot"}},
        {"a name of a elements only, never an empty one",
         "<a name=old>o</a><A NAME=\"Up\"></A><form name=f><input name=i></form><img name=m><p id=\"\">",
         "text/html",
         {"old", "Up"}},
        {"character references decoded",
         "<p id=\"caf&eacute;\"><p id='a&amp;b'><a name=\"&#x41;&#66;\"></a><p id=\"x&notanentity;\">",
         "text/html",
         {"caf\xC3\xA9", "a&b", "AB", "x&notanentity;"}},
        {"nothing in comments, scripts, styles or text",
         "<!-- <p id=commented> --><script>var s = '<p id=scripted>';</script>"
         "<style>/* <p id=styled> */</style><textarea><p id=typed></textarea><p id=real>",
         "text/html",
         {"real"}},
        {"a windows-1252 page named by its Content-Type",
         "<p id=\"caf\xE9\">",
         "text/html; charset=windows-1252",
         {"caf\xC3\xA9"}},
        {"a latin-1 page named by its meta charset",
         "<meta charset=iso-8859-1><p id=\"\xE9t\xE9\">",
         "",
         {"\xC3\xA9t\xC3\xA9"}},
        {"not HTML at all", std::string("\0\xFF\x01<<<>>>\"'", 12), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The header value goes in with the page because it decides the encoding. In the
        // windows-1252 case the one byte of the id becomes two UTF-8 bytes.
        const FragmentTargets targets = CollectFragmentTargets(c.page, c.contentType);
        EXPECT_EQ(std::set<std::string>(targets.begin(), targets.end()), c.targets);
    }
}

TEST(FragmentTargets, FragmentsAreDecodedAsUtf8FromTheirPercentEscapes)
{
    // Hex digits of either case decode. A lone percent sign or an escape without two hex digits
    // stays as written. An escape giving a byte that is not UTF-8 becomes the replacement
    // character.
    const std::pair<std::string, std::string> cases[] = {
        {"intro", "intro"},
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"caf%c3%a9", "caf\xC3\xA9"},
        {"a%20b%2Fc", "a b/c"},
        {"100%", "100%"},
        {"%zz%4", "%zz%4"},
        {"%FF", "\xEF\xBF\xBD"},
        {"", ""},
    };
    for (const auto& [written, decoded] : cases) {
        EXPECT_EQ(DecodeFragment(written), decoded) << written;
    }
}

} // namespace
} // namespace quorvane
