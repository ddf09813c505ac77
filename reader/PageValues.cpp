#include "reader/PageValues.h"

#include "net/AsciiCase.h"
#include "reader/EncodingSniffer.h"
#include "reader/LinkList.h"
#include "reader/LinkResolver.h"
#include "reader/MarkupReader.h"
#include "reader/PageDecoder.h"
#include "reader/TextScan.h"

#include <optional>
#include <string>

namespace quorvane {

namespace {

// The page is decoded and read in pieces of this size, so that only one piece is ever held twice.
constexpr std::size_t kPieceSize = std::size_t{64} << 10;

constexpr bool IsHtmlBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r';
}

// True for a rel value whose every keyword only asks to reach a server early: such a link names a
// server, not a resource.
bool NamesOnlyAServer(std::string_view rel)
{
    bool any = false;
    std::size_t at = 0;
    while (at < rel.size()) {
        while (at < rel.size() && IsHtmlBlank(rel[at])) {
            ++at;
        }
        std::size_t end = at;
        while (end < rel.size() && !IsHtmlBlank(rel[end])) {
            ++end;
        }
        const std::string_view keyword = rel.substr(at, end - at);
        if (!keyword.empty()) {
            if (!EqualsNoCase(keyword, "preconnect") && !EqualsNoCase(keyword, "dns-prefetch")) {
                return false;
            }
            any = true;
        }
        at = end;
    }
    return any;
}

// Calls add(url) for the URL of each candidate of a decoded srcset value, as browsers split it:
// a candidate's URL runs to the next blank (trailing commas not included), and its descriptors run
// to the next comma outside parentheses.
template <class Add> void ForEachSrcsetUrl(std::string_view srcset, Add add)
{
    std::size_t at = 0;
    while (at < srcset.size()) {
        while (at < srcset.size() && (IsHtmlBlank(srcset[at]) || srcset[at] == ',')) {
            ++at;
        }
        if (at >= srcset.size()) {
            return;
        }
        std::size_t end = at;
        while (end < srcset.size() && !IsHtmlBlank(srcset[end])) {
            ++end;
        }
        std::string_view url = srcset.substr(at, end - at);
        at = end;
        if (url.back() == ',') {
            while (!url.empty() && url.back() == ',') {
                url.remove_suffix(1);
            }
        } else {
            int depth = 0;
            for (; at < srcset.size(); ++at) {
                const char byte = srcset[at];
                if (byte == '(') {
                    depth = 1;
                } else if (byte == ')') {
                    depth = 0;
                } else if (byte == ',' && depth == 0) {
                    ++at;
                    break;
                }
            }
        }
        if (!url.empty()) {
            add(url);
        }
    }
}

// Collects the values of the page's start tags, each distinct value once per list, in page order;
// they resolve only at the end, when the base is known.
class ValueCollector final : public StartTagHandler
{
public:
    void OnStartTag(std::string_view name, const TagAttributes& attributes) override
    {
        const std::optional<std::string_view> href = attributes.Find("href");
        // SVG's older form; a browser prefers href when both are there.
        const std::optional<std::string_view> link = href ? href : attributes.Find("xlink:href");
        if (link && !(name == "link" && NamesOnlyAServer(attributes.Find("rel").value_or("")))) {
            std::string value = Cleaned(*link);
            if (name == "base" && !m_base) {
                m_base = value;
            }
            m_links.AddIfAbsent(value);
        }
        attributes.ForEach([this](std::string_view attribute, std::string_view value) {
            if (attribute == "src") {
                m_images.AddIfAbsent(Cleaned(value));
            } else if (attribute == "srcset") {
                std::string decoded(value);
                DecodeCharacterReferences(decoded);
                ForEachSrcsetUrl(decoded, [this](std::string_view url) {
                    std::string cleaned(url);
                    NormaliseLink(cleaned);
                    m_images.AddIfAbsent(cleaned);
                });
            }
        });
    }

    // Resolves the values against the page's base and appends those not listed yet.
    void AddTo(const std::string& pageAddress, LinkList& links, LinkList& images) const
    {
        LinkResolver resolver(pageAddress);
        if (m_base) {
            resolver.SetBase(*m_base);
        }
        const auto addAll = [&resolver](const LinkList& values, LinkList& list) {
            for (const std::string_view value : values) {
                if (std::optional<std::string> absolute = resolver.Resolve(std::string(value))) {
                    list.AddIfAbsent(*absolute);
                }
            }
        };
        addAll(m_links, links);
        addAll(m_images, images);
    }

private:
    // An attribute value trimmed and with its character references decoded, as it resolves.
    static std::string Cleaned(std::string_view written)
    {
        std::string value(written);
        NormaliseLink(value);
        DecodeCharacterReferences(value);
        return value;
    }

    // The distinct values as cleaned, in page order; the lists' own duplicate test serves them too.
    LinkList m_links;
    LinkList m_images;
    std::optional<std::string> m_base;
};

} // namespace

void CollectPageValues(std::string_view page,
                       std::string_view contentType,
                       const std::string& pageAddress,
                       LinkList& links,
                       LinkList& images)
{
    const SniffedEncoding sniffed = SniffEncoding(page, contentType);
    PageDecoder decoder(sniffed.encoding);
    ValueCollector collector;
    MarkupReader reader(collector);
    std::string text;
    for (std::size_t at = sniffed.byteOrderMark; at < page.size(); at += kPieceSize) {
        text.clear();
        decoder.Decode(page.substr(at, kPieceSize), text);
        reader.Read(text);
    }
    text.clear();
    decoder.Finish(text);
    reader.Read(text);
    reader.Finish();
    collector.AddTo(pageAddress, links, images);
}

} // namespace quorvane
