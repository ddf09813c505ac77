#include "reader/PageValues.h"

#include "net/AsciiCase.h"
#include "reader/LinkList.h"
#include "reader/LinkResolver.h"
#include "reader/MarkupReader.h"
#include "reader/PageMarkup.h"
#include "reader/TextScan.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

// From this page size on, values are resolved on a thread of their own while the page is read;
// for smaller pages starting a thread would cost more than it saves.
constexpr std::size_t kOwnThreadFrom = std::size_t{1} << 20;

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

// The values of a page in page order, each a record of its kind, its length and its bytes; the
// collector fills a batch while the resolver works through the ones before.
enum class ValueKind : char
{
    Link,
    Image,
    Base
};

void AppendRecord(std::string& records, ValueKind kind, std::string_view value)
{
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(value.size(), UINT32_MAX));
    records += static_cast<char>(kind);
    records.append(reinterpret_cast<const char*>(&length), sizeof length);
    records.append(value.substr(0, length));
}

// Remembers the values resolved last, so that a value that the page repeats (its navigation, say)
// is not resolved again: resolving is the costly step, and a list of every value ever met would
// take as much memory as the addresses themselves. A value it has forgotten is only resolved
// again; the lists still hold each address once.
class RecentValues
{
public:
    // Room for about one value per 64 bytes of the page, up to 65,536: a crawl reads thousands
    // of small pages, and each would otherwise pay for a table sized for the largest.
    explicit RecentValues(std::size_t pageSize)
        : m_slots(std::clamp<std::size_t>(std::bit_ceil(pageSize / 64 + 1), 64, std::size_t{1} << 16))
    {}

    // True when `value` of `kind` was met before; notes it otherwise.
    bool Seen(ValueKind kind, std::string_view value)
    {
        const std::size_t hash = std::hash<std::string_view>{}(value) ^ static_cast<std::size_t>(kind);
        Slot& slot = m_slots[hash % m_slots.size()];
        if (slot.hash == hash && slot.kind == kind && slot.value == value) {
            return true;
        }
        slot.hash = hash;
        slot.kind = kind;
        slot.value.assign(value);
        return false;
    }

private:
    struct Slot
    {
        std::size_t hash = 0;
        ValueKind kind = ValueKind::Base;
        std::string value;
    };

    std::vector<Slot> m_slots;
};

// Resolves the values of a page's records into the lists of addresses as they come, each address
// once per list. The base counts for the whole page: when it comes after values, the page is to be
// read again with it (see LateBase).
class ValueResolver
{
public:
    // `base`, when given, is the page's base from the start, and the page's own is not looked at.
    ValueResolver(const std::string& pageAddress,
                  const std::string& siteFolder,
                  std::stop_token stop,
                  const std::string* base,
                  std::size_t maxAddresses,
                  std::size_t pageSize,
                  const ListedAddressHandler& onListed)
        : m_resolver(pageAddress, siteFolder)
        , m_stop(std::move(stop))
        , m_baseGiven(base != nullptr)
        , m_maxAddresses(maxAddresses)
        , m_recent(pageSize)
        , m_onListed(onListed)
    {
        if (base != nullptr) {
            (void)m_resolver.SetBase(*base);
        }
    }

    // Works through `records`, which follow the records taken before.
    void Take(std::string_view records)
    {
        std::size_t at = 0;
        // A stop request ends the work, whatever is left: the lists it leaves are not used. So does
        // a late base: the page is read again.
        while (at + 1 + sizeof(std::uint32_t) <= records.size() && !m_stop.stop_requested() && !m_lateBase) {
            const auto kind = static_cast<ValueKind>(records[at]);
            std::uint32_t length = 0;
            std::memcpy(&length, records.data() + at + 1, sizeof length);
            at += 1 + sizeof length;
            const std::string_view value = records.substr(at, length);
            at += length;
            if (kind == ValueKind::Base) {
                if (!m_baseGiven && m_resolver.SetBase(std::string(value)) && m_anyValue) {
                    m_lateBase = std::string(value);
                }
                continue;
            }
            m_anyValue = true;
            if (m_recent.Seen(kind, value)) {
                continue;
            }
            if (const std::optional<std::string> address = m_resolver.Resolve(std::string(value))) {
                LinkList& list = kind == ValueKind::Link ? m_links : m_images;
                if (m_links.Size() + m_images.Size() < m_maxAddresses) {
                    if (list.AddIfAbsent(*address) && m_onListed) {
                        m_onListed(*address, kind != ValueKind::Link);
                    }
                } else if (list.IndexOf(*address) < 0) {
                    m_more = true;
                }
            }
        }
    }

    // Whether the page has more addresses than were listed.
    [[nodiscard]] bool HasMore() const { return m_more; }

    // The page's base, when it came after values: the values before it must resolve against it
    // too, so the page is to be read again with it given.
    [[nodiscard]] const std::optional<std::string>& LateBase() const { return m_lateBase; }

    // Appends the addresses that `links` and `images` do not hold yet; hands its lists over whole
    // where they hold none, since a page may list millions.
    void MoveTo(LinkList& links, LinkList& images)
    {
        MoveList(m_links, links);
        MoveList(m_images, images);
    }

private:
    static void MoveList(LinkList& from, LinkList& to)
    {
        if (to.IsEmpty()) {
            to = std::move(from);
            return;
        }
        for (const std::string_view address : from) {
            to.AddIfAbsent(address);
        }
    }

    LinkResolver m_resolver;
    std::stop_token m_stop;
    const bool m_baseGiven;
    const std::size_t m_maxAddresses;
    bool m_anyValue = false;
    bool m_more = false;
    std::optional<std::string> m_lateBase;
    RecentValues m_recent;
    const ListedAddressHandler& m_onListed;
    LinkList m_links;
    LinkList m_images;
};

// Runs a ValueResolver on a thread of its own while the page is still being read: reading and
// resolving take about as long each, and a machine has more than one core. Lives for one page; its
// thread ends in Finish or in the destructor.
class ResolverThread
{
public:
    explicit ResolverThread(ValueResolver& resolver)
        : m_resolver(resolver)
        , m_thread([this] { Run(); })
    {}
    ~ResolverThread() { Join(); }
    ResolverThread(const ResolverThread&) = delete;
    ResolverThread& operator=(const ResolverThread&) = delete;

    // Queues records for the thread; waits while the thread is that far behind, so that a page's
    // values are never all held twice.
    void Hand(std::string records)
    {
        {
            std::unique_lock lock(m_mutex);
            m_taken.wait(lock, [this] { return m_queue.size() < kMaxQueued || m_failure; });
            m_queue.push_back(std::move(records));
        }
        m_ready.notify_one();
    }

    // Waits until the thread has taken every record queued; a failure of the thread's (memory ran
    // out) is raised here, on the caller's thread.
    void Finish()
    {
        Join();
        if (m_failure) {
            std::rethrow_exception(std::exchange(m_failure, nullptr));
        }
    }

private:
    void Join() noexcept
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ready.notify_one();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    void Run()
    {
        try {
            for (;;) {
                std::string records;
                {
                    std::unique_lock lock(m_mutex);
                    m_ready.wait(lock, [this] { return m_done || !m_queue.empty(); });
                    if (m_queue.empty()) {
                        return;
                    }
                    records = std::move(m_queue.front());
                    m_queue.pop_front();
                }
                m_taken.notify_one();
                m_resolver.Take(records);
            }
        } catch (const std::exception&) {
            const std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
        }
        m_taken.notify_one();
    }

    static constexpr std::size_t kMaxQueued = 8;

    ValueResolver& m_resolver;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_taken;
    std::deque<std::string> m_queue;
    bool m_done = false;
    std::exception_ptr m_failure;
    // Last, so that it starts once everything it uses exists.
    std::thread m_thread;
};

// Collects the values of the page's start tags as records, in page order, and hands them on to be
// resolved a batch at a time.
class ValueCollector final : public StartTagHandler
{
public:
    // Hands each full batch to `thread` when there is one, else to `resolver` directly.
    ValueCollector(ValueResolver& resolver, ResolverThread* thread)
        : m_resolver(resolver)
        , m_thread(thread)
    {}

    void OnStartTag(std::string_view name, const TagAttributes& attributes) override
    {
        const std::optional<std::string_view> href = attributes.Find("href");
        // SVG's older form; a browser prefers href when both are there.
        const std::optional<std::string_view> link = href ? href : attributes.Find("xlink:href");
        if (link && !(name == "link" && NamesOnlyAServer(attributes.Find("rel").value_or("")))) {
            const std::string value = Cleaned(*link);
            // The first base element with an href is the base of the whole page.
            if (name == "base" && !m_hasBase) {
                m_hasBase = true;
                AppendRecord(m_batch, ValueKind::Base, value);
            }
            AppendRecord(m_batch, ValueKind::Link, value);
        }
        attributes.ForEach([this](std::string_view attribute, std::string_view value) {
            if (attribute == "src") {
                AppendRecord(m_batch, ValueKind::Image, Cleaned(value));
            } else if (attribute == "srcset") {
                std::string decoded(value);
                DecodeCharacterReferences(decoded);
                ForEachSrcsetUrl(decoded, [this](std::string_view url) {
                    std::string cleaned(url);
                    NormaliseLink(cleaned);
                    AppendRecord(m_batch, ValueKind::Image, cleaned);
                });
            }
        });
        if (m_batch.size() >= kBatchSize) {
            HandOn();
        }
    }

    // Hands on the batch being filled.
    void HandOn()
    {
        if (m_thread != nullptr) {
            m_thread->Hand(std::exchange(m_batch, std::string()));
        } else {
            m_resolver.Take(m_batch);
            m_batch.clear();
        }
    }

private:
    static constexpr std::size_t kBatchSize = std::size_t{16} << 10;

    // An attribute value trimmed and with its character references decoded, as it resolves.
    static std::string Cleaned(std::string_view written)
    {
        std::string value(written);
        NormaliseLink(value);
        DecodeCharacterReferences(value);
        return value;
    }

    ValueResolver& m_resolver;
    ResolverThread* m_thread;
    std::string m_batch;
    bool m_hasBase = false;
};

} // namespace

namespace {

// Reads the page once, with `base` as its base from the start when given.
struct Reading
{
    // The page's own base when it came after values, and the page is to be read again with it.
    std::optional<std::string> lateBase;
    bool more = false;
};

Reading ReadValues(std::string_view page,
                   std::string_view contentType,
                   const std::string& pageAddress,
                   const std::string& siteFolder,
                   const std::stop_token& stop,
                   const std::string* base,
                   std::size_t maxAddresses,
                   LinkList& links,
                   LinkList& images,
                   const ListedAddressHandler& onListed)
{
    ValueResolver resolver(pageAddress, siteFolder, stop, base, maxAddresses, page.size(), onListed);
    std::optional<ResolverThread> thread;
    if (page.size() >= kOwnThreadFrom) {
        thread.emplace(resolver);
    }
    ValueCollector collector(resolver, thread ? &*thread : nullptr);
    ReadPageMarkup(page, contentType, collector, stop);
    collector.HandOn();
    if (thread) {
        thread->Finish();
    }
    if (resolver.LateBase()) {
        return {resolver.LateBase(), false};
    }
    resolver.MoveTo(links, images);
    return {std::nullopt, resolver.HasMore()};
}

} // namespace

bool CollectPageValues(std::string_view page,
                       std::string_view contentType,
                       const std::string& pageAddress,
                       LinkList& links,
                       LinkList& images,
                       const std::string& siteFolder,
                       const std::stop_token& stop,
                       std::size_t maxAddresses,
                       const ListedAddressHandler& onListed)
{
    Reading reading = ReadValues(
        page, contentType, pageAddress, siteFolder, stop, nullptr, maxAddresses, links, images, onListed);
    // A base after values is rare: the page is read again rather than every value kept for it.
    if (reading.lateBase) {
        reading = ReadValues(page,
                             contentType,
                             pageAddress,
                             siteFolder,
                             stop,
                             &*reading.lateBase,
                             maxAddresses,
                             links,
                             images,
                             onListed);
    }
    return !reading.more;
}

} // namespace quorvane
