/*
 * Tests PageDecoder, which turns page bytes in a labelled encoding into UTF-8, together with the
 * label lookup and the Content-Type charset parser. The decoder takes bytes piece by piece through
 * Decode and is closed with Finish. A sequence cut between pieces must be carried over to the next
 * call, and an incomplete one left at Finish must come out as a replacement character.
 */
#include "reader/PageDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Splits the bytes at cut and feeds the two pieces in turn. Any character torn across the split
// must therefore survive between the two Decode calls. Finish flushes whatever is still held back.
std::string Decode(const PageEncoding& encoding, const std::string& bytes, std::size_t cut)
{
    PageDecoder decoder(encoding);
    std::string out;
    decoder.Decode(std::string_view(bytes).substr(0, cut), out);
    decoder.Decode(std::string_view(bytes).substr(cut), out);
    decoder.Finish(out);
    return out;
}

TEST(PageDecoder, BytesBecomeUtf8WithBadSequencesReplacedWhereverThePiecesEnd)
{
    // The replacement character U+FFFD, written in UTF-8 as its name says.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case
    {
        const char* label;
        std::string bytes;
        std::string text;
    };
    // The strings given an explicit length keep their embedded NUL bytes, which would otherwise
    // end the literal early. In the expected output each NUL becomes a replacement character.
    const Case cases[] = {
        {"utf-8", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
        // Each longest start of a character that cannot go on is one U+FFFD; NUL is one too.
        {"utf-8",
         std::string("\xFF"
                     "a\xC3"
                     "b\xE2\x82"
                     "c\xED\xA0\x80\xC0\xAF\0d",
                     14),
         fffd + "a" + fffd + "b" + fffd + "c" + fffd + fffd + fffd + fffd + fffd + fffd + "d"},
        {"utf-8", "end\xF0\x9F\x98", "end" + fffd},
        // Long runs of ASCII, passed over a word at a time, with what is not ASCII at every offset.
        {"utf-8",
         std::string("0123456789abcdef\xC3\xA9"
                     "0123456789\xFF"
                     "01234567\0"
                     "89abcdefghij\xE2\x82\xAC",
                     53),
         "0123456789abcdef\xC3\xA9"
         "0123456789" +
             fffd + "01234567" + fffd + "89abcdefghij\xE2\x82\xAC"},
        {"iso-8859-1", "\xE9t\xE9\x80\x81", "\xC3\xA9t\xC3\xA9\xE2\x82\xAC\xC2\x81"},
        {"utf-16le",
         std::string("a\0\xE9\0=\xD8\x00\xDE\x00\xD8z\0", 12),
         "a\xC3\xA9\xF0\x9F\x98\x80" + fffd + "z"},
        {"utf-16be", std::string("\0a\x30\xC6\0", 5), "a\xE3\x83\x86" + fffd},
        {"shift_jis", "\x83\x65x\x83", "\xE3\x83\x86x" + fffd},
        {"windows-1251", "\xE0\xE1", "\xD0\xB0\xD0\xB1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<PageEncoding> encoding = EncodingForLabel(c.label);
        ASSERT_TRUE(encoding);
        // cut runs from 0 up to and including the size. This covers an empty first piece, an empty
        // second piece, and every split that falls inside a multibyte sequence.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            EXPECT_EQ(Decode(*encoding, c.bytes, cut), c.text);
        }
    }
}

TEST(PageDecoder, LabelsAreReadAsBrowsersReadThem)
{
    struct Case
    {
        const char* label;
        std::optional<PageEncoding::Kind> kind;
    };
    // The lookup trims spaces and ignores case. It maps Latin1 and us-ascii to Windows1252 and
    // plain utf-16 to little-endian, sends other known labels to Other, and gives nullopt for
    // unknown or empty labels.
    const Case cases[] = {
        {" UTF-8 ", PageEncoding::Kind::Utf8},
        {"Latin1", PageEncoding::Kind::Windows1252},
        {"us-ascii", PageEncoding::Kind::Windows1252},
        {"utf-16", PageEncoding::Kind::Utf16Le},
        {"UTF-16BE", PageEncoding::Kind::Utf16Be},
        {"gb2312", PageEncoding::Kind::Other},
        {"koi8-r", PageEncoding::Kind::Other},
        {"no-such-charset", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<PageEncoding> encoding = EncodingForLabel(c.label);
        // Presence is compared first, so an unexpected match or miss is reported even when there
        // is no kind to compare.
        EXPECT_EQ(encoding.has_value(), c.kind.has_value());
        if (encoding && c.kind) {
            EXPECT_EQ(encoding->kind, *c.kind);
        }
    }
}

TEST(PageDecoder, CharsetParameterIsTheValueAfterCharsetAndEquals)
{
    struct Case
    {
        const char* contentType;
        const char* charset;
    };
    // The parameter name matches in any case, with spaces allowed around '='. Single or double
    // quotes are stripped. A name that only starts with "charset" is passed over, and an unclosed
    // quote gives an empty result.
    const Case cases[] = {
        {"text/html; charset=ISO-8859-1", "ISO-8859-1"},
        {"text/html;CHARSET = \"utf-8\" ; x=y", "utf-8"},
        {"text/html; charset='koi8-r'", "koi8-r"},
        {"text/html; charsetx; charset=a", "a"},
        {"text/html; charset=\"open", ""},
        {"text/html", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(CharsetParameter(c.contentType), c.charset);
    }
}

} // namespace
} // namespace quorvane
