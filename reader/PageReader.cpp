#include "reader/PageReader.h"

#include "http/ResourceProvider.h"
#include "reader/LinkList.h"
#include "reader/LinkResolver.h"
#include "reader/TextScan.h"

#include <optional>
#include <utility>

namespace quorvane {

namespace {

// The agent name Download would open a session with; the session opened before it is used instead.
constexpr const char* kDownloadAgent = "Quorvane";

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
    StripBlocks("<!--", "-->");
}

void PageReader::StripScripts()
{
    StripBlocks("<script", "/script>");
}

void PageReader::StripBlocks(std::string_view startMarker, std::string_view endMarker)
{
    ResetCursor();
    std::string kept;
    kept.reserve(pageText.size());
    std::string piece;
    for (;;) {
        if (!ExtractUntil(startMarker, piece)) {
            ExtractRest(piece);
            kept += piece;
            break;
        }
        kept += piece;
        if (!FindNext(endMarker)) {
            break;
        }
    }
    pageText = std::move(kept);
    ResetCursor();
}

void PageReader::ExtractLinks(LinkList& links, LinkList& images)
{
    std::string saved = pageText;
    StripComments();
    StripScripts();
    LinkResolver resolver(finalAddress.empty() ? address : finalAddress);
    if (std::optional<std::string> base = FindBaseHref(pageText)) {
        NormaliseLink(*base);
        DecodeCharacterReferences(*base);
        resolver.SetBase(*base);
    }
    CollectValues("href=", links, resolver);
    CollectValues("src=", images, resolver);
    pageText = std::move(saved);
    ResetCursor();
}

void PageReader::CollectValues(std::string_view attribute, LinkList& list, LinkResolver& resolver)
{
    ResetCursor();
    std::string value;
    while (FindNext(attribute)) {
        if (cursor >= pageText.size()) {
            break;
        }
        const char quote = pageText[cursor];
        if (quote != '"' && quote != '\'') {
            continue;
        }
        ++cursor;
        // Without a closing quote no later opener can be told apart from the value's text.
        if (!ExtractUntil(std::string_view(&quote, 1), value)) {
            break;
        }
        NormaliseLink(value);
        DecodeCharacterReferences(value);
        if (std::optional<std::string> resolved = resolver.Resolve(value)) {
            list.AddIfAbsent(std::move(*resolved));
        }
    }
    ResetCursor();
}

} // namespace quorvane
