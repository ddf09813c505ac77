#include "net/ControlCharacters.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quorvane {
namespace {

TEST(ControlCharacters, EachEscapeShowsWhatCouldActOrReorderAndKeepsTheRest)
{
    struct Case
    {
        std::string_view text;
        std::string_view percentEncoded;
        std::string_view escaped;
        std::string_view formatOnly;
    };
    const Case cases[] = {
        // Letters of any script, and punctuation, stay.
        {"http://x/caf\xC3\xA9?\xD7\x90=1&b",
         "http://x/caf\xC3\xA9?\xD7\x90=1&b",
         "http://x/caf\xC3\xA9?\xD7\x90=1&b",
         "http://x/caf\xC3\xA9?\xD7\x90=1&b"},
        // C0, DEL and C1 controls: a terminal acts on them.
        {"a\x1B[2Jb\x7F\xC2\x9B", "a%1B[2Jb%7F%C2%9B", "a\\x1B[2Jb\\x7F\\xC2\\x9B", "a\x1B[2Jb\x7F\xC2\x9B"},
        // Broken UTF-8: a stray continuation byte, an overlong form, a surrogate, a cut sequence.
        {"\x80\xC0\xAF\xED\xA0\x80\xE2\x80",
         "%80%C0%AF%ED%A0%80%E2%80",
         "\\x80\\xC0\\xAF\\xED\\xA0\\x80\\xE2\\x80",
         "\x80\xC0\xAF\xED\xA0\x80\xE2\x80"},
        // The right-to-left override makes "gpj.exe" show as "exe.jpg".
        {"/\xE2\x80\xAEgpj.exe", "/%E2%80%AEgpj.exe", "/\\u202Egpj.exe", "/\\u202Egpj.exe"},
        // Every bidirectional mark, embedding, override and isolate, and the Arabic letter mark.
        {"\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
         "%E2%80%8E%E2%80%8F%E2%80%AA%E2%80%AB%E2%80%AC%E2%80%AD",
         "\\u200E\\u200F\\u202A\\u202B\\u202C\\u202D",
         "\\u200E\\u200F\\u202A\\u202B\\u202C\\u202D"},
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\xD8\x9C",
         "%E2%81%A6%E2%81%A7%E2%81%A8%E2%81%A9%D8%9C",
         "\\u2066\\u2067\\u2068\\u2069\\u061C",
         "\\u2066\\u2067\\u2068\\u2069\\u061C"},
        // Their neighbours are ordinary: zero-width space and joiner, the narrow no-break space, the
        // word joiner.
        {"\xE2\x80\x8B\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA0",
         "\xE2\x80\x8B\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA0",
         "\xE2\x80\x8B\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA0",
         "\xE2\x80\x8B\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA0"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PercentEncodeControls(c.text), c.percentEncoded);
        EXPECT_EQ(EscapeControls(c.text), c.escaped);
        EXPECT_EQ(EscapeFormatControls(c.text), c.formatOnly);
    }
}

} // namespace
} // namespace quorvane
