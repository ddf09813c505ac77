#include "reader/PageMarkup.h"

#include "reader/EncodingSniffer.h"
#include "reader/MarkupReader.h"
#include "reader/PageDecoder.h"

#include <cstddef>
#include <string>

namespace quorvane {

namespace {

// The page is decoded and read in pieces of this size, so that only one piece is ever held twice.
constexpr std::size_t kPieceSize = std::size_t{64} << 10;

} // namespace

void ReadPageMarkup(std::string_view page,
                    std::string_view contentType,
                    StartTagHandler& handler,
                    const std::stop_token& stop)
{
    const SniffedEncoding sniffed = SniffEncoding(page, contentType);
    PageDecoder decoder(sniffed.encoding);
    MarkupReader reader(handler);
    std::string text;
    for (std::size_t at = sniffed.byteOrderMark;
         at < page.size() && !reader.IsStopped() && !stop.stop_requested();
         at += kPieceSize) {
        text.clear();
        decoder.Decode(page.substr(at, kPieceSize), text);
        reader.Read(text);
    }
    if (stop.stop_requested()) {
        return;
    }
    text.clear();
    decoder.Finish(text);
    reader.Read(text);
    reader.Finish();
}

} // namespace quorvane
