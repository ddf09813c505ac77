#include "reader/PageReader.h"

#include "http/ResourceProvider.h"
#include "reader/HashIndex.h"
#include "reader/LinkList.h"
#include "reader/LinkResolver.h"
#include "reader/TextScan.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

// The agent name Download would open a session with; the session opened before it is used instead.
constexpr const char* kDownloadAgent = "Quorvane";

constexpr std::string_view kCommentStart = "<!--";
constexpr std::string_view kCommentEnd = "-->";
// Also the start of any longer tag name, and the end includes the closing tag's name.
constexpr std::string_view kScriptStart = "<script";
constexpr std::string_view kScriptEnd = "/script>";

// Each distinct value as written in the page: whether it is listed at all, and whether its
// address is in the links and images lists already.
struct SeenValue
{
    // Where its bytes stand in SeenValues::written.
    std::size_t offset = 0;
    std::size_t length = 0;
    bool isListed = false;
    bool inLinks = false;
    bool inImages = false;
};

struct SeenValues
{
    // The distinct values' bytes one after the other: comparisons stay within this small text
    // instead of reaching anywhere into a page of many megabytes.
    std::string written;
    std::vector<SeenValue> values;
    HashIndex index;
};

// Lists the values that follow `attribute` and an opening quote in the reader's text, until a
// value stays unclosed.
void CollectValues(PageReader& reader,
                   std::string_view attribute,
                   LinkList& list,
                   const LinkResolver& resolver,
                   SeenValues& seen,
                   bool SeenValue::*listed)
{
    const auto resolve = [&resolver](std::string_view written) {
        std::string value(written);
        NormaliseLink(value);
        DecodeCharacterReferences(value);
        return resolver.Resolve(value);
    };
    reader.ResetCursor();
    std::size_t& cursor = reader.cursor;
    const std::string_view text = reader.pageText;
    while (reader.FindNext(attribute)) {
        if (cursor >= text.size()) {
            break;
        }
        const char quote = text[cursor];
        if (quote != '"' && quote != '\'') {
            continue;
        }
        const std::size_t close = text.find(quote, cursor + 1);
        // Without a closing quote no later opener can be told apart from the value's text.
        if (close == std::string_view::npos) {
            break;
        }
        const std::string_view written = text.substr(cursor + 1, close - cursor - 1);
        cursor = close + 1;
        const std::size_t hash = std::hash<std::string_view>{}(written);
        std::size_t position = seen.index.Find(hash, [&seen, written](std::size_t at) {
            const SeenValue& value = seen.values[at];
            return std::string_view(seen.written).substr(value.offset, value.length) == written;
        });
        std::optional<std::string> absolute;
        if (position == HashIndex::kAbsent) {
            absolute = resolve(written);
            position = seen.values.size();
            seen.values.push_back(SeenValue{seen.written.size(), written.size(), absolute.has_value()});
            seen.written.append(written);
            seen.index.Insert(hash, position);
        }
        SeenValue& value = seen.values[position];
        if (value.isListed && !(value.*listed)) {
            // A value met first in the other pass is resolved again; that is rare.
            if (!absolute) {
                absolute = resolve(written);
            }
            list.AddIfAbsent(std::move(*absolute));
            value.*listed = true;
        }
    }
    reader.ResetCursor();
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
    // Pages repeat their links: each distinct value as written is resolved once.
    SeenValues seen;
    CollectValues(*this, "href=", links, resolver, seen, &SeenValue::inLinks);
    CollectValues(*this, "src=", images, resolver, seen, &SeenValue::inImages);
    std::swap(pageText, aside);
    ResetCursor();
}

} // namespace quorvane
