#include "reader/PageReader.h"

#include "http/ResourceProvider.h"
#include "reader/HashIndex.h"
#include "reader/LinkList.h"
#include "reader/LinkResolver.h"
#include "reader/TextScan.h"

#include <cstring>
#include <functional>
#include <optional>
#include <utility>

namespace quorvane {

namespace {

// The agent name Download would open a session with; the session opened before it is used instead.
constexpr const char* kDownloadAgent = "Quorvane";

constexpr std::string_view kCommentStart = "<!--";
constexpr std::string_view kCommentEnd = "-->";
// Also the start of any longer tag name, and the end includes the closing tag's name.
constexpr std::string_view kScriptStart = "<script";
constexpr std::string_view kScriptEnd = "/script>";

// Each distinct value as written in the page, once: a record of its flags, its length and its
// bytes, one after the other in one text. A repeated value is then recognised by reading one
// index slot and one record, not three places scattered over memory.
class SeenValues
{
public:
    static constexpr unsigned char kListed = 1;
    static constexpr unsigned char kInLinks = 2;
    static constexpr unsigned char kInImages = 4;

    // The record of `written`, or HashIndex::kAbsent.
    [[nodiscard]] std::size_t Find(std::size_t hash, std::string_view written) const
    {
        return m_index.Find(hash, [this, written](std::size_t record) { return Bytes(record) == written; });
    }
    std::size_t Add(std::size_t hash, std::string_view written, unsigned char flags)
    {
        const std::size_t record = m_records.size();
        const std::size_t length = written.size();
        m_records.push_back(static_cast<char>(flags));
        m_records.append(reinterpret_cast<const char*>(&length), sizeof length);
        m_records.append(written);
        m_index.Insert(hash, record);
        return record;
    }
    [[nodiscard]] bool Has(std::size_t record, unsigned char flag) const
    {
        return (static_cast<unsigned char>(m_records[record]) & flag) != 0;
    }
    void Set(std::size_t record, unsigned char flag)
    {
        m_records[record] = static_cast<char>(static_cast<unsigned char>(m_records[record]) | flag);
    }

private:
    static constexpr std::size_t kHeader = 1 + sizeof(std::size_t);

    [[nodiscard]] std::string_view Bytes(std::size_t record) const
    {
        std::size_t length = 0;
        std::memcpy(&length, m_records.data() + record + 1, sizeof length);
        return std::string_view(m_records).substr(record + kHeader, length);
    }

    std::string m_records;
    HashIndex m_index;
};

// One of the two passes over the text: its opener, its list, and where it stands.
struct Pass
{
    Pass(std::string_view opener, LinkList& target, unsigned char flag)
        : attribute(opener)
        , list(target)
        , listedFlag(flag)
    {}

    std::string_view attribute;
    LinkList& list;
    unsigned char listedFlag;
    // Where the search for the next opener starts.
    std::size_t from = 0;
    // The value found next and where it starts; `ended` once no further value can be found.
    std::string_view written;
    std::size_t start = 0;
    bool ended = false;

    // Moves to the next value that follows the attribute and an opening quote.
    void Advance(std::string_view text)
    {
        for (;;) {
            const std::size_t found = FindNoCase(text, attribute, from);
            if (found == kNotFound || found + attribute.size() >= text.size()) {
                ended = true;
                return;
            }
            from = found + attribute.size();
            const char quote = text[from];
            if (quote != '"' && quote != '\'') {
                continue;
            }
            const std::size_t close = text.find(quote, from + 1);
            // Without a closing quote no later opener can be told apart from the value's text.
            if (close == std::string_view::npos) {
                ended = true;
                return;
            }
            start = from + 1;
            written = text.substr(start, close - start);
            from = close + 1;
            return;
        }
    }
};

// Runs the link pass and the image pass over `text` side by side, so that the page is read from
// memory once; each pass keeps its own order and its own end.
void CollectValues(std::string_view text, const LinkResolver& resolver, LinkList& links, LinkList& images)
{
    const auto resolve = [&resolver](std::string_view written) {
        std::string value(written);
        NormaliseLink(value);
        DecodeCharacterReferences(value);
        return resolver.Resolve(value);
    };
    // Pages repeat their links: each distinct value as written is resolved once.
    SeenValues seen;
    Pass passes[] = {{"href=", links, SeenValues::kInLinks}, {"src=", images, SeenValues::kInImages}};
    for (Pass& pass : passes) {
        pass.Advance(text);
    }
    for (;;) {
        Pass* pass = nullptr;
        for (Pass& candidate : passes) {
            if (!candidate.ended && (pass == nullptr || candidate.start < pass->start)) {
                pass = &candidate;
            }
        }
        if (pass == nullptr) {
            return;
        }
        const std::string_view written = pass->written;
        const std::size_t hash = std::hash<std::string_view>{}(written);
        std::size_t record = seen.Find(hash, written);
        std::optional<std::string> absolute;
        if (record == HashIndex::kAbsent) {
            absolute = resolve(written);
            record = seen.Add(hash, written, absolute ? SeenValues::kListed : 0);
        }
        if (seen.Has(record, SeenValues::kListed) && !seen.Has(record, pass->listedFlag)) {
            // A value met first in the other pass is resolved again; that is rare.
            if (!absolute) {
                absolute = resolve(written);
            }
            pass->list.AddIfAbsent(std::move(*absolute));
            seen.Set(record, pass->listedFlag);
        }
        pass->Advance(text);
    }
}

} // namespace

void PageReader::Run()
{
    failed = false;
    errorText.clear();
    pageText.clear();
    startTime = std::time(nullptr);
    do {
        NextAddress(address);
        ResetCursor();
        Fetch(address);
        OnPageFetched();
    } while (HasMore());
}

void PageReader::Fetch(std::string pageAddress)
{
    errorText.clear();
    failed = false;
    finalAddress.clear();
    statusText.clear();
    if (UseDirectTransport()) {
        FetchDirect(pageAddress);
        return;
    }
    ResourceProvider provider;
    provider.stopToken = stopToken;
    provider.connectTimeout = connectTimeout;
    provider.receiveTimeout = receiveTimeout;
    if (!provider.OpenSession(agent, statusWindow)) {
        failed = true;
        errorText = "Unable to initialize resource provider";
        return;
    }
    provider.reload = true;
    const bool ok = provider.Download(pageAddress, pageText, kDownloadAgent, statusWindow);
    finalAddress = provider.finalAddress;
    statusText = provider.StatusText();
    provider.Close();
    if (!ok) {
        failed = true;
        errorText = "Error fetching resource" + pageAddress;
    }
}

bool PageReader::FindNext(std::string_view token)
{
    const std::size_t found = FindNoCase(pageText, token, cursor);
    if (found == kNotFound) {
        return false;
    }
    cursor = found + token.size();
    return true;
}

bool PageReader::ExtractUntil(std::string_view token, std::string& out)
{
    const std::size_t found = FindNoCase(pageText, token, cursor);
    if (found == kNotFound) {
        return false;
    }
    out.assign(pageText, cursor, found - cursor);
    cursor = found + token.size();
    return true;
}

void PageReader::ExtractRest(std::string& out) const
{
    out.assign(pageText, std::min(cursor, pageText.size()));
}

void PageReader::StripComments()
{
    StripBlocks(pageText, kCommentStart, kCommentEnd);
    ResetCursor();
}

void PageReader::StripScripts()
{
    StripBlocks(pageText, kScriptStart, kScriptEnd);
    ResetCursor();
}

void PageReader::ExtractLinks(LinkList& links, LinkList& images)
{
    // The scan works on the text without comments and scripts (sought in that order, so that a
    // script marker inside a comment starts nothing); the fetched text waits aside meanwhile.
    std::string aside;
    CopyWithoutBlocks(pageText, kCommentStart, kCommentEnd, aside);
    StripBlocks(aside, kScriptStart, kScriptEnd);
    std::swap(pageText, aside);
    LinkResolver resolver(finalAddress.empty() ? address : finalAddress);
    if (std::optional<std::string> base = FindBaseHref(pageText)) {
        NormaliseLink(*base);
        DecodeCharacterReferences(*base);
        resolver.SetBase(*base);
    }
    CollectValues(pageText, resolver, links, images);
    std::swap(pageText, aside);
    ResetCursor();
}

} // namespace quorvane
