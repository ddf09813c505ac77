#include "reader/PageReader.h"

#include "http/ResourceProvider.h"
#include "reader/LinkList.h"
#include "reader/LinkResolver.h"
#include "reader/PageValues.h"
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
    CollectPageValues(pageText, resolver, links, images);
    std::swap(pageText, aside);
    ResetCursor();
}

} // namespace quorvane
