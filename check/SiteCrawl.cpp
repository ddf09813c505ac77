#include "check/SiteCrawl.h"

#include "check/BackgroundWork.h"
#include "check/CheckRows.h"
#include "check/ProbeOptionsOf.h"
#include "check/ProbeSummary.h"
#include "net/AsciiCase.h"
#include "net/CookieJar.h"
#include "reader/HashIndex.h"
#include "reader/LinkList.h"
#include "reader/NormaliseAddress.h"
#include "reader/PageValues.h"
#include "reader/RobotsRules.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quorvane {

namespace {

// More of a robots.txt than this is not read; the rules that matter come first.
constexpr std::size_t kRobotsLimit = 512 * 1024;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The robots.txt rules of each site in scope, fetched once before the crawl, as every other
// request is made. A missing or unreadable file has no rules.
std::unordered_map<std::string, RobotsRules> FetchRobots(const std::vector<std::string>& origins,
                                                         ProbeOptions options)
{
    std::vector<std::string> addresses;
    for (const std::string& origin : origins) {
        addresses.push_back(origin + "/robots.txt");
    }
    options.jobs = static_cast<int>(std::max<std::size_t>(addresses.size(), 1));
    options.keepsPage = [](std::size_t) { return true; };
    options.keepsAnyType = true;
    options.pageLimit = kRobotsLimit;
    std::unordered_map<std::string, RobotsRules> rules;
    ProbeEngine(std::move(options)).Run(addresses, [&](std::size_t index, const ProbeResult& result) {
        if (result.pageKept) {
            rules.emplace(origins[index], RobotsRules(result.page, kCrawlerName));
        }
    });
    return rules;
}

// Where the user's headers go in a crawl: the start page's server and the crawl's scope, but never
// plain http when the crawl began over https.
std::vector<std::string> HeaderSitesOf(const std::string& start, const CrawlScope& scope)
{
    std::vector<std::string> sites{std::string(OriginOf(start))};
    const bool secure = StartsWithNoCase(start, "https:");
    for (const std::string& prefix : scope.PrefixList()) {
        if (!secure || StartsWithNoCase(prefix, "https:")) {
            sites.push_back(prefix);
        }
    }
    return sites;
}

// Waits out the host interval after the robots.txt requests, so that the crawl's first request to
// a site keeps its distance too; a stop ends the wait.
void WaitInterval(std::chrono::milliseconds interval, const std::stop_token& stop)
{
    if (interval.count() <= 0) {
        return;
    }
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, interval, [] { return false; });
}

// One crawl: the addresses found, which of them are requested in which order, and the pages read.
// It is the probe engine's source of addresses, which grows as pages are read.
class Crawler final : public ProbeSource
{
public:
    Crawler(const CrawlOptions& options,
            CrawlOutcome& outcome,
            std::stop_token stop,
            const std::function<void(const CrawlProgress&)>& onProgress)
        : m_options(options)
        , m_outcome(outcome)
        , m_stop(std::move(stop))
        , m_onProgress(onProgress)
        , m_scope(options.scope.value_or(CrawlScope::FolderOf(DocumentOf(outcome.address))))
    {}

    [[nodiscard]] std::size_t Count() const override { return m_requestOrder.size(); }
    [[nodiscard]] std::string_view At(std::size_t index) const override
    {
        return m_outcome.addresses[m_requestOrder[index]];
    }
    void Attach(std::function<void()> wake) override { m_work.SetWake(std::move(wake)); }
    // The pages read meanwhile add their addresses here, on the engine's thread.
    void Refresh() override { m_work.RunFinished(); }
    [[nodiscard]] bool Growing() const override { return m_work.Busy(); }

    void Run()
    {
        ProbeOptions probeOptions =
            ProbeOptionsOf(m_options.request, m_options.jobs, m_options.probing, m_options.filter, m_stop);
        // One cookie jar for the whole crawl, as one browser visit would have.
        probeOptions.request.cookies = std::make_shared<CookieJar>();
        if (probeOptions.request.headerSites.empty()) {
            probeOptions.request.headerSites = HeaderSitesOf(m_outcome.address, m_scope);
        }
        if (m_options.obeyRobots) {
            m_robots = FetchRobots(m_scope.Origins(), probeOptions);
            WaitInterval(m_options.probing.hostInterval, m_stop);
            if (m_stop.stop_requested()) {
                return;
            }
        }
        probeOptions.keepsPage = [this](std::size_t index) { return DecideRead(m_requestOrder[index]); };

        // The start page is read whatever robots.txt or the scope say: it was asked for by name.
        const std::uint32_t start = *Find(DocumentOf(m_outcome.address), 0);
        m_entries[start].read = Read::Yes;
        ++m_pageSlots;
        ProbeEngine(std::move(probeOptions)).Run(*this, [this](std::size_t index, ProbeResult& result) {
            OnResult(m_requestOrder[index], result);
        });
    }

private:
    enum class Read : std::uint8_t
    {
        Undecided,
        Yes,
        No,
    };
    // What the crawl keeps of an address besides its text and verdict.
    struct Entry
    {
        std::uint32_t depth = 0;
        // The last page that listed it, so that a page lists each address once.
        std::uint32_t lastPage = kNone;
        Read read = Read::Undecided;
        // robots.txt lets the crawl read it, as far as that matters (it is in scope); judged where
        // the address was found, off the engine's thread.
        bool allowed = true;
    };

    // What the reading of one page found: its values, and for each whether robots.txt lets the
    // crawl read it.
    struct FoundOnPage
    {
        LinkList links;
        LinkList images;
        std::vector<bool> linksAllowed;
        std::vector<bool> imagesAllowed;
    };

    // The index of an address, added (and queued for a request, unless a filter keeps it out)
    // when it is new. Its depth is the least it has been found at. Nothing when it is new and the
    // crawl keeps no more addresses.
    std::optional<std::uint32_t> Find(std::string_view address, std::uint32_t depth, bool allowed = true)
    {
        if (const std::optional<std::uint32_t> found = IndexOf(address)) {
            Entry& entry = m_entries[*found];
            entry.depth = std::min(entry.depth, depth);
            return found;
        }
        const std::optional<std::uint32_t> added = Add(address, depth, Read::Undecided, allowed);
        if (!added) {
            return std::nullopt;
        }
        const std::uint32_t index = *added;
        m_outcome.verdicts.Add();
        if (index != 0 && !m_options.filter.Admits(address)) {
            CrawlVerdict verdict;
            verdict.state = ProbeState::Excluded;
            verdict.probe = NotRequested();
            m_outcome.verdicts.Set(index, std::move(verdict));
            ++m_outcome.excludedCount;
        } else {
            m_requestOrder.push_back(index);
        }
        return index;
    }

    [[nodiscard]] std::optional<std::uint32_t> IndexOf(std::string_view address) const
    {
        const std::size_t found =
            m_indexOf.Find(std::hash<std::string_view>()(address),
                           [&](std::size_t index) { return m_outcome.addresses[index] == address; });
        if (found == HashIndex::kAbsent) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(found);
    }

    // Keeps a new address and what the crawl knows of it besides its verdict; nothing, and the
    // address counted as left out, once the crawl keeps no more.
    std::optional<std::uint32_t>
    Add(std::string_view address, std::uint32_t depth, Read read, bool allowed = true)
    {
        // The start address is kept whatever the limit: the crawl begins there.
        const std::size_t kept = m_outcome.addresses.Count();
        if (kept != 0 && kept >= std::min<std::size_t>(m_options.maxAddresses, HashIndex::kMaxPosition)) {
            ++m_outcome.addressesLeftOut;
            return std::nullopt;
        }
        const std::uint32_t index = m_outcome.addresses.Add(address);
        m_entries.push_back({depth, kNone, read, allowed});
        m_indexOf.Insert(std::hash<std::string_view>()(address), index);
        return index;
    }

    // Whether an address is a page to read: in scope, allowed by robots.txt, near enough to the
    // start, and within the page limit. Decided when its request starts, at its least depth yet.
    bool DecideRead(std::uint32_t index)
    {
        Entry& entry = m_entries[index];
        if (entry.read == Read::Undecided) {
            const std::string_view address = m_outcome.addresses[index];
            const bool wanted = m_scope.Contains(address) && entry.allowed &&
                                (!m_options.maxDepth || entry.depth <= *m_options.maxDepth);
            if (wanted && m_pageSlots >= m_options.maxPages) {
                m_outcome.pageLimitReached = true;
            }
            entry.read = wanted && m_pageSlots < m_options.maxPages ? Read::Yes : Read::No;
            m_pageSlots += entry.read == Read::Yes ? 1 : 0;
        }
        return entry.read == Read::Yes;
    }

    [[nodiscard]] bool IsAllowed(std::string_view address) const
    {
        const auto rules = m_robots.find(std::string(OriginOf(address)));
        return rules == m_robots.end() || rules->second.Allows(address);
    }

    void OnResult(std::uint32_t index, ProbeResult& result)
    {
        if (m_stop.stop_requested()) {
            return;
        }
        ++m_answered;
        const bool isStart = index == 0;
        const std::uint32_t depth = m_entries[index].depth;
        Judge(index, result);
        if (isStart) {
            // A page that refused the crawl (a 403 to robots, say) was not read either.
            m_outcome.fetched = result.verdict == Verdict::Alive;
            if (!m_outcome.fetched) {
                m_outcome.startFailure = m_outcome.verdicts[0].probe;
            }
        }
        bool read = false;
        if (result.pageKept) {
            if (const std::optional<std::uint32_t> page = PageOf(index, result, isStart)) {
                ReadPage(*page, depth, result);
                read = true;
            }
            std::string().swap(result.page);
        }
        if (m_entries[index].read == Read::Yes && !read) {
            --m_pageSlots;
        }
        Report();
    }

    void Judge(std::uint32_t index, const ProbeResult& result)
    {
        CrawlVerdict verdict;
        // Only what a report tells: never the page, which may be large.
        ProbeResult& kept = verdict.probe;
        kept.verdict = result.verdict;
        kept.alive = result.alive;
        kept.status = result.status;
        kept.reason = result.reason;
        kept.why = result.why;
        kept.error = result.error;
        if (!RedirectTarget(m_outcome.addresses[index], result).empty()) {
            kept.finalAddress = result.finalAddress;
        }
        ++m_outcome.requestedCount;
        verdict.state = ProbeState::Alive;
        if (result.verdict == Verdict::Broken) {
            verdict.state = ProbeState::Broken;
            ++m_outcome.brokenCount;
        } else if (result.verdict == Verdict::Blocked) {
            verdict.state = ProbeState::Blocked;
            ++m_outcome.blockedCount;
        } else if (result.verdict == Verdict::Excluded) {
            verdict.state = ProbeState::Excluded;
            ++m_outcome.excludedCount;
        }
        m_outcome.verdicts.Set(index, std::move(verdict));
    }

    // The address of the page an answer holds: the one asked for, or where a redirect led when
    // that is a page to read too (in scope, allowed, not found before). Nothing when the page is
    // not to be read.
    std::optional<std::uint32_t> PageOf(std::uint32_t index, const ProbeResult& result, bool isStart)
    {
        const std::string_view address = m_outcome.addresses[index];
        if (RedirectTarget(address, result).empty()) {
            return index;
        }
        const std::string target(DocumentOf(result.finalAddress));
        if (!isStart &&
            (!m_scope.Contains(target) || !IsAllowed(target) || !m_options.filter.Admits(target))) {
            return std::nullopt; // a redirect out of scope is only judged
        }
        if (IndexOf(target)) {
            return std::nullopt; // read, or to be read, as itself
        }
        // Known from now on as the page it is, with the verdict it got, so that it is not asked for
        // again.
        const std::optional<std::uint32_t> page = Add(target, m_entries[index].depth, Read::Yes);
        if (page) {
            m_outcome.verdicts.AddLike(index);
        }
        return page;
    }

    // Reads a page off the engine's thread, and lists what it found once that is done.
    void ReadPage(std::uint32_t address, std::uint32_t depth, ProbeResult& result)
    {
        auto page = std::make_shared<std::string>(std::move(result.page));
        m_work.Post([this,
                     page,
                     contentType = result.contentType,
                     pageAddress = std::string(m_outcome.addresses[address]),
                     address,
                     depth]() -> BackgroundWork::Finish {
            auto found = std::make_shared<FoundOnPage>();
            // A stop ends the reading of a large page too; what it leaves is not used.
            (void)CollectPageValues(*page, contentType, pageAddress, found->links, found->images, {}, m_stop);
            std::string().swap(*page);
            found->linksAllowed = AllowedOf(found->links);
            found->imagesAllowed = AllowedOf(found->images);
            return [this, found, address, depth] {
                ListPage(address, depth, *found);
                Report();
            };
        });
    }

    // For each value of a page, whether robots.txt lets the crawl read it: matched here, on the
    // reading thread, for those in scope, which are the only ones it may read.
    [[nodiscard]] std::vector<bool> AllowedOf(const LinkList& values) const
    {
        std::vector<bool> allowed;
        allowed.reserve(values.Size());
        for (const std::string_view value : values) {
            const std::string_view document = DocumentOf(value);
            allowed.push_back(!m_scope.Contains(document) || IsAllowed(document));
        }
        return allowed;
    }

    void ListPage(std::uint32_t address, std::uint32_t depth, const FoundOnPage& found)
    {
        CrawlPage page;
        page.address = address;
        page.depth = depth;
        const auto pageIndex = static_cast<std::uint32_t>(m_outcome.pages.size());
        const auto list = [&](const LinkList& values,
                              const std::vector<bool>& allowed,
                              std::vector<std::uint32_t>& indexes) {
            std::size_t at = 0;
            for (const std::string_view value : values) {
                const std::optional<std::uint32_t> known = Find(DocumentOf(value), depth + 1, allowed[at++]);
                if (!known) {
                    continue;
                }
                const std::uint32_t index = *known;
                if (m_entries[index].lastPage != pageIndex) {
                    m_entries[index].lastPage = pageIndex;
                    indexes.push_back(index);
                }
            }
        };
        list(found.links, found.linksAllowed, page.links);
        list(found.images, found.imagesAllowed, page.images);
        page.links.shrink_to_fit();
        page.images.shrink_to_fit();
        m_outcome.pages.push_back(std::move(page));
    }

    void Report() const
    {
        if (!m_onProgress) {
            return;
        }
        CrawlProgress progress;
        progress.pagesRead = m_outcome.pages.size();
        progress.requested = m_outcome.requestedCount;
        progress.queued = m_requestOrder.size() - m_answered;
        progress.broken = m_outcome.brokenCount;
        m_onProgress(progress);
    }

    const CrawlOptions& m_options;
    CrawlOutcome& m_outcome;
    std::stop_token m_stop;
    const std::function<void(const CrawlProgress&)>& m_onProgress;
    CrawlScope m_scope;
    std::unordered_map<std::string, RobotsRules> m_robots;
    std::vector<Entry> m_entries;
    // The index of each address, by the hash of its text.
    HashIndex m_indexOf;
    // The addresses to request, in the order they were found: the probe engine's list.
    std::vector<std::uint32_t> m_requestOrder;
    std::size_t m_answered = 0;
    // Page fetches under way and pages read: what counts against the page limit. An answer that
    // proves to be no page to read gives its slot back.
    std::size_t m_pageSlots = 0;
    // Reads pages off the engine's thread; last, so that its thread ends before what it uses goes.
    BackgroundWork m_work{m_stop};
};

} // namespace

CrawlOutcome CrawlSite(const std::string& typedAddress,
                       const CrawlOptions& options,
                       std::stop_token stop,
                       const std::function<void(const CrawlProgress&)>& onProgress)
{
    CrawlOutcome outcome;
    outcome.address = NormaliseAddress(typedAddress);
    try {
        Crawler(options, outcome, stop, onProgress).Run();
    } catch (const std::exception&) {
        // Out of memory on a hostile site: what was found so far is what the crawl tells.
    }
    outcome.stopped = stop.stop_requested();
    return outcome;
}

} // namespace quorvane
