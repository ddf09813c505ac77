#include "reader/EncodingSniffer.h"

#include "net/AsciiCase.h"
#include "reader/MarkupReader.h"
#include "reader/TextScan.h"

#include <optional>
#include <string>

namespace quorvane {

namespace {

// How much of the page the search for a meta charset reads at most; browsers look in the head.
constexpr std::size_t kMetaSearchSize = std::size_t{64} << 10;

// Finds the first meta element that declares a charset a decoder here knows, and stops at the body.
class MetaCharsetFinder final : public StartTagHandler
{
public:
    void SetReader(MarkupReader& reader) { m_reader = &reader; }
    [[nodiscard]] const std::optional<PageEncoding>& Found() const { return m_found; }

    void OnStartTag(std::string_view name, const TagAttributes& attributes) override
    {
        if (name == "body") {
            m_reader->Stop();
            return;
        }
        if (name != "meta") {
            return;
        }
        std::string label;
        if (const std::optional<std::string_view> charset = attributes.Find("charset")) {
            label = *charset;
        } else if (EqualsNoCase(attributes.Find("http-equiv").value_or(""), "content-type")) {
            label = CharsetParameter(attributes.Find("content").value_or(""));
        }
        DecodeCharacterReferences(label);
        std::optional<PageEncoding> encoding = EncodingForLabel(label);
        if (!encoding) {
            return;
        }
        // A page that could declare itself in ASCII is no UTF-16 page, whatever it says.
        if (encoding->kind == PageEncoding::Kind::Utf16Le || encoding->kind == PageEncoding::Kind::Utf16Be) {
            encoding = PageEncoding{};
        }
        m_found = std::move(encoding);
        m_reader->Stop();
    }

private:
    MarkupReader* m_reader = nullptr;
    std::optional<PageEncoding> m_found;
};

} // namespace

SniffedEncoding SniffEncoding(std::string_view page, std::string_view contentType)
{
    if (page.substr(0, 3) == "\xEF\xBB\xBF") {
        return {PageEncoding{}, 3};
    }
    if (page.substr(0, 2) == "\xFF\xFE") {
        return {PageEncoding{PageEncoding::Kind::Utf16Le, "UTF-16LE"}, 2};
    }
    if (page.substr(0, 2) == "\xFE\xFF") {
        return {PageEncoding{PageEncoding::Kind::Utf16Be, "UTF-16BE"}, 2};
    }
    if (std::optional<PageEncoding> declared = EncodingForLabel(CharsetParameter(contentType))) {
        return {std::move(*declared), 0};
    }
    // Every byte is some character of windows-1252, and the declaration itself is ASCII.
    MetaCharsetFinder finder;
    MarkupReader reader(finder);
    finder.SetReader(reader);
    PageDecoder decoder(PageEncoding{PageEncoding::Kind::Windows1252, "windows-1252"});
    std::string text;
    decoder.Decode(page.substr(0, kMetaSearchSize), text);
    reader.Read(text);
    reader.Finish();
    return {finder.Found().value_or(PageEncoding{}), 0};
}

} // namespace quorvane
