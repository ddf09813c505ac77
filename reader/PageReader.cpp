#include "reader/PageReader.h"

#include "http/ResourceProvider.h"
#include "reader/LinkList.h"
#include "reader/LinkResolver.h"
#include "reader/TextScan.h"

#include <algorithm>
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
    StripBlocks(pageText, "<!--", "-->");
    ResetCursor();
}

void PageReader::StripScripts()
{
    StripBlocks(pageText, "<script", "/script>");
    ResetCursor();
}

void PageReader::ExtractLinks(LinkList& links, LinkList& images)
{
    std::string fetchedText = pageText;
    StripComments();
    // Scripts are sought in the text already free of comments.
    StripScripts();
    LinkResolver resolver(finalAddress.empty() ? address : finalAddress);
    if (std::optional<std::string> base = FindBaseHref(pageText)) {
        NormaliseLink(*base);
        DecodeCharacterReferences(*base);
        resolver.SetBase(*base);
    }
    // Pages repeat their links: each distinct value as written is resolved once, for both passes.
    // One arena holds the table and the addresses: they are only added to, and all go at once.
    std::pmr::monotonic_buffer_resource arena;
    ResolvedValues resolved(&arena);
    CollectValues("href=", links, resolver, resolved, arena, &Resolution::inLinks);
    CollectValues("src=", images, resolver, resolved, arena, &Resolution::inImages);
    pageText = std::move(fetchedText);
    ResetCursor();
}

void PageReader::CollectValues(std::string_view attribute,
                               LinkList& list,
                               const LinkResolver& resolver,
                               ResolvedValues& resolved,
                               std::pmr::memory_resource& arena,
                               bool Resolution::*listed)
{
    ResetCursor();
    const std::string_view text = pageText;
    while (FindNext(attribute)) {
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
        auto known = resolved.find(written);
        if (known == resolved.end()) {
            std::string value(written);
            NormaliseLink(value);
            DecodeCharacterReferences(value);
            Resolution fresh;
            if (const std::optional<std::string> absolute = resolver.Resolve(value)) {
                auto* const copy = static_cast<char*>(arena.allocate(absolute->size(), 1));
                std::copy(absolute->begin(), absolute->end(), copy);
                fresh.address = std::string_view(copy, absolute->size());
                fresh.isListed = true;
            }
            known = resolved.emplace(written, fresh).first;
        }
        Resolution& resolution = known->second;
        if (resolution.isListed && !(resolution.*listed)) {
            list.AddIfAbsent(resolution.address);
            resolution.*listed = true;
        }
    }
    ResetCursor();
}

} // namespace quorvane
