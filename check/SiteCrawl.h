#pragma once

#include "check/AddressFilter.h"
#include "check/CrawlAddresses.h"
#include "check/CrawlScope.h"
#include "check/CrawlVerdicts.h"
#include "check/Row.h"
#include "http/ProbeEngine.h"
#include "net/RequestOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvane {

// The name a crawl answers to in robots.txt.
inline constexpr std::string_view kCrawlerName = "Quorvane";
// Pages a crawl reads at most, unless told otherwise.
inline constexpr std::size_t kDefaultMaxPages = 100'000;
// Distinct addresses a crawl keeps at most, unless told otherwise.
inline constexpr std::size_t kDefaultMaxAddresses = 1'000'000;

// How a crawl runs.
struct CrawlOptions
{
    // Requests in flight at once.
    int jobs = 16;
    RequestOptions request;
    ProbePolicy probing;
    // The addresses to request; the others are marked Excluded and never read.
    AddressFilter filter;
    // The pages to read; by default the start address's folder.
    std::optional<CrawlScope> scope;
    // Pages further than this many links from the start page are judged but not read.
    std::optional<std::size_t> maxDepth;
    std::size_t maxPages = kDefaultMaxPages;
    // Past this many distinct addresses, new ones are neither requested nor kept.
    std::size_t maxAddresses = kDefaultMaxAddresses;
    // Whether robots.txt keeps pages out of the crawl.
    bool obeyRobots = true;
};

// How far a crawl has come, for a progress line.
struct CrawlProgress
{
    std::size_t pagesRead = 0;
    // Requested and not yet answered, or waiting to be.
    std::size_t queued = 0;
    std::size_t requested = 0;
    std::size_t broken = 0;
};

// A page that the crawl read, and the addresses it lists, as indexes into CrawlOutcome::addresses
// (each once per page, without fragments, in page order).
struct CrawlPage
{
    std::uint32_t address = 0;
    std::uint32_t depth = 0;
    std::vector<std::uint32_t> links;
    std::vector<std::uint32_t> images;
};

// What a finished crawl tells its caller.
struct CrawlOutcome
{
    // The start address, as normalised from what the user typed.
    std::string address;
    // The start page was fetched; when not, startFailure tells why.
    bool fetched = false;
    ProbeResult startFailure;
    bool stopped = false;
    // More pages were in scope than the crawl could read.
    bool pageLimitReached = false;
    // Every address found, each once, up to the address limit; verdicts[i] is that of addresses[i].
    CrawlAddresses addresses;
    CrawlVerdicts verdicts;
    // Links to new addresses found past the address limit, which were neither requested nor kept (a
    // link listed on several pages counts on each).
    std::size_t addressesLeftOut = 0;
    // In the order they were read.
    std::vector<CrawlPage> pages;
    std::size_t requestedCount = 0;
    std::size_t brokenCount = 0;
    std::size_t blockedCount = 0;
    std::size_t excludedCount = 0;
};

// Crawls a site from `typedAddress` on the calling thread: reads each page in scope once, requests
// every address found once (a page read is its own probe), and judges each. Returns when done, or
// soon after `stop` is requested (then outcome.stopped, and the rest means nothing).
// `onProgress`, when set, is called as requests end.
CrawlOutcome CrawlSite(const std::string& typedAddress,
                       const CrawlOptions& options,
                       std::stop_token stop,
                       const std::function<void(const CrawlProgress&)>& onProgress = {});

} // namespace quorvane
