#pragma once

#include "net/RequestOptions.h"
#include "reader/PageValues.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <stop_token>
#include <string>
#include <string_view>

namespace quorvane {

// A page fetch ends after this long in any case, and fails when it receives less than
// kPageMinimumRate bytes a second over any stretch as long as its idle limit.
inline constexpr std::chrono::milliseconds kPageDeadline{10 * 60'000};
inline constexpr std::size_t kPageMinimumRate = 1000;

class LinkList;
class StatusObserver;

// Downloads pages in a loop driven by virtual hooks, keeps the text of the last one with its
// failure flag and error text, and scans that text for links and images. Subclasses supply the
// address to fetch. Lives on the thread that runs it; nothing in it is shared.
class PageReader
{
public:
    PageReader() = default;
    virtual ~PageReader() = default;
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    // Fetches the address that NextAddress supplies, and again while HasMore asks for more;
    // afterwards `failed` and `errorText` describe the last fetch.
    void Run();
    // Downloads one address into `pageText`; the outcome is left in `failed` and `errorText`.
    void Fetch(std::string pageAddress);

    // Cursor operations on `pageText`. Every one of them scans to the text's last byte.
    void ResetCursor() { cursor = 0; }
    // Moves the cursor just past the next occurrence of `token` (ASCII case ignored); false when
    // there is none, and the cursor stays.
    bool FindNext(std::string_view token);
    // The text from the cursor up to the next `token`, and the cursor moved past it; false when
    // there is no further `token`, and neither `out` nor the cursor change.
    bool ExtractUntil(std::string_view token, std::string& out);
    // The text from the cursor to the end.
    void ExtractRest(std::string& out) const;

    // Removes every "<!--" ... "-->" block from `pageText`; an unclosed one hides the rest.
    void StripComments();
    // Removes every "<script" ... "/script>" block from `pageText`; an unclosed one hides the rest.
    void StripScripts();

    // Appends the page's links (href values) and images (src and srcset values) that are not yet
    // listed, absolute and in page order, as a browser reads the page's markup (see PageValues.h).
    // `pageText` is the same afterwards and the cursor is 0.
    void ExtractLinks(LinkList& links, LinkList& images);

    bool failed = false;
    std::size_t cursor = 0;
    // Sent as the agent name of the transport's session; empty sends the program's own.
    std::string agent;
    std::string pageText;
    std::string errorText;
    std::string address;
    // Where the transport shows its progress; owned by whoever sets it.
    StatusObserver* statusWindow = nullptr;
    // When the last Run began, in seconds since 1970.
    std::time_t startTime = 0;

    // The address that answered the last fetch, after redirects; values resolve against it.
    std::string finalAddress;
    // The transport's last status line; after a failed download it tells why.
    std::string statusText;
    // The final status of the last fetch; 0 when no response came.
    unsigned statusCode = 0;
    // The Content-Type of the last fetch's response, whose charset decodes the page; empty when
    // unknown.
    std::string contentType;
    // Ends a running fetch within a fraction of a second.
    std::stop_token stopToken;
    // How the page is requested: time limits, proxy, agent, cookies. Its deadline and minimum rate
    // are the page's own (kPageDeadline, kPageMinimumRate).
    RequestOptions request;
    // The most distinct addresses ExtractLinks lists, links and images together.
    std::size_t maxAddresses = kMaxListedAddresses;
    // Hears of each address ExtractLinks lists, as it lists it (see ListedAddressHandler).
    ListedAddressHandler onListed;
    // The last ExtractLinks left out addresses past that limit.
    bool addressesLeftOut = false;
    // A file: address is read from disk (a folder as its index.html) instead of being refused.
    bool readsLocalFiles = false;
    // The file: address of a local site's folder, ending in "/": a local page's links that begin
    // with "/" lead into it, as on the site's server, rather than to the top of the disk.
    std::string localRoot;

protected:
    // Puts the address to fetch next into `out`.
    virtual void NextAddress(std::string& out) = 0;
    // True to fetch through the direct client instead of the resource provider.
    virtual bool UseDirectTransport() { return false; }
    // The form data the direct client posts; none by default.
    virtual void GetPostData(std::string& data) { static_cast<void>(data); }
    // True to fetch once more after the page just fetched.
    virtual bool HasMore() { return false; }
    // Called after every fetch, whatever its outcome.
    virtual void OnPageFetched() {}

    // The fetch through the direct client.
    void FetchDirect(const std::string& pageAddress);

private:
    // The fetch of a file: address, from disk.
    void FetchLocal(const std::string& pageAddress);
};

} // namespace quorvane
