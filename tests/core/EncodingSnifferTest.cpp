/*
 * Checks the order in which SniffEncoding weighs its sources: a byte-order mark first, then the
 * Content-Type charset, then a meta declaration near the start, and UTF-8 when none applies. Each
 * case gives a page and a header value, and checks both the chosen encoding kind and the length of
 * the mark that was found.
 */
#include "reader/EncodingSniffer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvane {
namespace {

TEST(EncodingSniffer, MarkBeforeHeaderBeforeMetaBeforeUtf8)
{
    struct Case
    {
        std::string page;
        const char* contentType;
        PageEncoding::Kind kind;
        // Bytes of byte-order mark the sniffer reports at the start of the page, 0 when there is
        // none; the caller skips them before decoding.
        std::size_t byteOrderMark;
    };
    // The mark of 3 bytes wins over both declarations. An unknown header charset is passed over
    // for the meta. A meta inside a comment is skipped, while a later http-equiv meta in capitals
    // counts. A meta after body text is ignored.
    const Case cases[] = {
        {"\xEF\xBB\xBF<meta charset=latin1>", "text/html; charset=latin1", PageEncoding::Kind::Utf8, 3},
        {"\xFE\xFF", "", PageEncoding::Kind::Utf16Be, 2},
        {"<meta charset=utf-8>", "text/html; charset=latin1", PageEncoding::Kind::Windows1252, 0},
        {"<meta charset=latin1>", "text/html; charset=bogus", PageEncoding::Kind::Windows1252, 0},
        {"<!-- <meta charset=latin1> --><title>t</title><META HTTP-EQUIV=content-type "
         "CONTENT='text/html;charset=latin1'>",
         "",
         PageEncoding::Kind::Windows1252,
         0},
        // A page that declares itself in ASCII is no UTF-16 page.
        {"<meta charset=utf-16le>", "", PageEncoding::Kind::Utf8, 0},
        {"<p>text</p><meta charset=latin1>", "", PageEncoding::Kind::Utf8, 0},
        {"<html>", "", PageEncoding::Kind::Utf8, 0},
    };
    // SCOPED_TRACE prints the page with any failure, so a mismatch shows which of the eight cases
    // failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const SniffedEncoding sniffed = SniffEncoding(c.page, c.contentType);
        EXPECT_EQ(sniffed.encoding.kind, c.kind);
        EXPECT_EQ(sniffed.byteOrderMark, c.byteOrderMark);
    }
}

} // namespace
} // namespace quorvane
