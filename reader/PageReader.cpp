/*
 * Fills `pageText` from one of three sources and then scans it. Fetch resets the outcome fields,
 * then reads a file: address from disk when allowed, else uses the direct client when the subclass
 * asks for it, else the resource provider. Run repeats NextAddress, ResetCursor, Fetch and
 * OnPageFetched until HasMore declines. The cursor methods, the strip methods and ExtractLinks all
 * work on that same `pageText`, and each strip or extraction puts the cursor back to 0.
 */
#include "reader/PageReader.h"

#include "http/ResourceProvider.h"
#include "reader/LocalFiles.h"
#include "reader/PageValues.h"
#include "reader/SiteFolder.h"
#include "reader/TextScan.h"

#include <algorithm>
#include <string_view>

namespace quorvane {

namespace {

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
    // Every outcome field is cleared first, so a fetch that fails early leaves none of the
    // previous page's status, type or final address.
    errorText.clear();
    failed = false;
    finalAddress.clear();
    statusText.clear();
    statusCode = 0;
    contentType.clear();
    if (readsLocalFiles && IsFileAddress(pageAddress)) {
        FetchLocal(pageAddress);
        return;
    }
    if (UseDirectTransport()) {
        FetchDirect(pageAddress);
        return;
    }
    ResourceProvider provider;
    provider.stopToken = stopToken;
    provider.request = request;
    // The copied request keeps its proxy and timeouts, but a page always gets its own deadline and
    // minimum rate.
    provider.request.deadline = kPageDeadline;
    provider.request.minimumRate = kPageMinimumRate;
    if (!provider.OpenSession(agent, statusWindow)) {
        failed = true;
        errorText = "Unable to initialize resource provider";
        return;
    }
    provider.reload = true;
    const bool ok = provider.Download(pageAddress, pageText);
    finalAddress = provider.finalAddress;
    statusText = provider.StatusText();
    statusCode = provider.statusCode;
    contentType = provider.contentType;
    provider.Close();
    if (!ok) {
        failed = true;
        errorText = "Error fetching resource" + pageAddress;
    }
}

void PageReader::FetchLocal(const std::string& pageAddress)
{
    const std::optional<std::filesystem::path> path = LocalPathOf(pageAddress);
    // The page is the one the user named, wherever it is; only its links are kept in the site.
    const ServedFile served = path ? ServedFileOf(*path, SiteFolder::WholeDisk())
                                   : ServedFile{{}, false, "Not a file on this computer"};
    // An address with no local path arrives here too, with an empty file and the error set just
    // above.
    if (served.file.empty()) {
        failed = true;
        statusText = served.error;
        errorText = "Error reading file " + pageAddress;
        return;
    }
    finalAddress = served.isFolderIndex ? FileAddressOf(served.file) : pageAddress;
    contentType = MediaTypeOfFile(served.file);
    std::string error;
    if (!ReadLocalFile(served.file, pageText, error)) {
        failed = true;
        statusText = std::move(error);
        errorText = "Error reading file " + pageAddress;
    }
}

bool PageReader::FindNext(std::string_view token)
{
    const std::size_t found = FindNoCase(pageText, token, cursor);
    if (found == kNotFound) {
        return false;
    }
    // Example: in "a<b>c" from cursor 0, "<B>" is found at 1 and the cursor moves to 4.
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
    // A cursor past the end yields an empty `out` instead of an out-of-range throw.
    out.assign(pageText, std::min(cursor, pageText.size()));
}

void PageReader::StripComments()
{
    StripBlocks(pageText, kCommentStart, kCommentEnd);
    // Stripping shortens the text, so an old cursor offset would point into different bytes.
    ResetCursor();
}

void PageReader::StripScripts()
{
    StripBlocks(pageText, kScriptStart, kScriptEnd);
    ResetCursor();
}

void PageReader::ExtractLinks(LinkList& links, LinkList& images)
{
    ResetCursor();
    // CollectPageValues returns false when the list limit left addresses out. The base address
    // falls back to `address` when the transport reported no final address.
    addressesLeftOut = !CollectPageValues(pageText,
                                          contentType,
                                          finalAddress.empty() ? address : finalAddress,
                                          links,
                                          images,
                                          localRoot,
                                          stopToken,
                                          maxAddresses,
                                          onListed);
}

} // namespace quorvane
