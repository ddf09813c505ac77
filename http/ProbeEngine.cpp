#include "http/ProbeEngine.h"

#include "http/RetryAfter.h"
#include "net/AsciiCase.h"
#include "net/CurlHandles.h"
#include "net/FailureMessage.h"
#include "net/Transfer.h"
#include "net/Trim.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <unordered_map>

namespace quorvane {

namespace {

using Clock = std::chrono::steady_clock;

// Longest wait for socket activity before stop requests, time-outs and retries are looked at again.
constexpr int kPollMilliseconds = 50;
// A small body that follows its headers at once is let through, undecoded and unread, so that its
// connection can serve the next probe instead of a new one being set up (a TLS handshake, often);
// one that is larger, or slower to come, is cut off.
constexpr std::uint64_t kPassableBody = 64 * 1024;
constexpr std::chrono::milliseconds kPassableBodyWait{250};
// A probe that stopped at a redirect to an address the run keeps out.
ProbeResult ExcludedHopResult(const Transfer& transfer, const std::string& target)
{
    ProbeResult result;
    result.verdict = Verdict::Excluded;
    result.status = transfer.StatusCode();
    result.reason = transfer.ReasonPhrase();
    result.finalAddress = target;
    result.why = "not followed: a filter of the check excludes the address it redirects to";
    return result;
}

// Scheme, host and port: the part of an address that decides which connections serve it.
std::string_view HostKey(std::string_view address)
{
    const auto authority = address.find("//");
    if (authority == std::string_view::npos) {
        return address;
    }
    return address.substr(0, address.find_first_of("/?#", authority + 2));
}

// Probes in flight to one server, the addresses held back until it has room, and when the next
// may start.
struct HostState
{
    int active = 0;
    std::deque<std::size_t> waiting;
    Clock::time_point nextStart;
};

// One probe in flight.
struct Probe
{
    std::size_t index = 0;
    std::unique_ptr<Transfer> transfer;
    int repeats = 0;
    HostState* host = nullptr;
    // The server's interval has been counted from this probe's request leaving.
    bool paced = false;
    // The probe keeps its answer's body when that is an HTML page.
    bool keepsPage = false;
    // When the final headers were in, for a body let through.
    std::optional<Clock::time_point> headersDone;
    // A redirect led here, and a filter of the run keeps the address out.
    std::optional<std::string> excludedHop;
    // Known once the final headers are in: the answer is a page to keep.
    std::optional<bool> isPage;
    std::string page;
    // The page passed the size limit, and the rest was not read.
    bool pageCut = false;
};

// An address to be asked again later.
struct PendingRetry
{
    Clock::time_point due;
    std::size_t index;
    int repeats;
};

// Whether a media type (a Content-Type value) names an HTML document.
bool IsHtmlType(std::string_view contentType)
{
    const std::string_view type = TrimBlanks(contentType.substr(0, contentType.find(';')));
    return EqualsNoCase(type, "text/html") || EqualsNoCase(type, "application/xhtml+xml");
}

// "32 MB": a size limit as a message names it.
std::string MegabytesText(std::size_t bytes)
{
    return std::to_string(bytes >> 20) + " MB";
}

ProbeResult ResultOf(const Transfer& transfer, const ProbeOptions& options)
{
    ProbeResult result;
    result.status = transfer.HeadersDone() ? transfer.StatusCode() : 0;
    Judgement judgement = JudgeResponse(
        result.status,
        [&transfer](const std::string& name) { return transfer.HeaderValue(name); },
        options.policy.accept);
    result.verdict = judgement.verdict;
    result.alive = judgement.verdict == Verdict::Alive;
    result.why = std::move(judgement.why);
    if (result.status == 0) {
        result.error = transfer.Failed() ? transfer.ErrorText() : FailureMessage(CURLE_GOT_NOTHING, nullptr);
        return result;
    }
    result.reason = transfer.ReasonPhrase();
    result.finalAddress = transfer.FinalAddress();
    result.contentType = transfer.HeaderValue("Content-Type").value_or(std::string());
    for (const std::string& name : options.headers) {
        if (std::optional<std::string> value = transfer.HeaderValue(name)) {
            result.headers.emplace_back(name, std::move(*value));
        }
    }
    return result;
}

// One run of the engine: the addresses, the probes in flight and waiting, and the limits. Each
// round starts what is due within the limits, reaps what finished, and waits for the network.
class Scheduler
{
public:
    Scheduler(const ProbeOptions& options, ProbeSource& addresses, const ProbeEngine::ResultHandler& onResult)
        : m_options(options)
        , m_addresses(addresses)
        , m_onResult(onResult)
        , m_jobs(static_cast<std::size_t>(std::max(options.jobs, 1)))
        , m_hostLimit(std::max(options.policy.hostConcurrency, 1))
        , m_multi(curl_multi_init())
    {
        if (!m_multi) {
            return;
        }
        curl_multi_setopt(m_multi.get(), CURLMOPT_MAXCONNECTS, static_cast<long>(m_jobs));
        if (m_options.stopToken.stop_possible()) {
            m_waker.emplace(m_options.stopToken, Waker{m_multi.get()});
        }
    }

    ~Scheduler()
    {
        // Connections close with the multi handle and tell the transfers that opened them, so the
        // transfers go last.
        for (Probe& probe : m_active) {
            probe.transfer->Detach();
        }
        // Nothing may wake the multi handle once it is gone.
        m_addresses.Attach({});
        m_waker.reset();
        m_multi.reset();
    }
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void Run()
    {
        if (!m_multi) {
            FailAll();
            return;
        }
        m_addresses.Attach([multi = m_multi.get()] { curl_multi_wakeup(multi); });
        while (!m_options.stopToken.stop_requested()) {
            m_addresses.Refresh();
            StartDue();
            if (IsDone()) {
                return;
            }
            if (!Reap()) {
                Wait();
            }
        }
    }

private:
    struct Waker
    {
        CURLM* multi;
        void operator()() const noexcept { curl_multi_wakeup(multi); }
    };

    [[nodiscard]] bool IsDone() const
    {
        return m_active.empty() && m_retries.empty() && m_next == m_addresses.Count() &&
               m_waitingCount == 0 && !m_addresses.Growing();
    }

    // A waiting retry holds its slot, so that one job probes strictly in order.
    [[nodiscard]] bool HasSlot() const { return m_active.size() + m_retries.size() < m_jobs; }

    // Starts what is due, first retries whose time has come, then addresses held back for a server
    // that now has room, then the next addresses in order, while slots are free. Notes when the
    // soonest start that only time holds back can be made.
    void StartDue()
    {
        const auto now = Clock::now();
        m_wakeAt.reset();
        // One at a time, so that each start counts against its server's limits before the next is
        // looked at; a retry that cannot even begin concludes at once and may change the list.
        while (m_active.size() < m_jobs) {
            const auto ready =
                std::find_if(m_retries.begin(), m_retries.end(), [&](const PendingRetry& retry) {
                    return retry.due <= now && CanStart(*HostOf(retry.index), now);
                });
            if (ready == m_retries.end()) {
                break;
            }
            const PendingRetry retry = *ready;
            m_retries.erase(ready);
            Start(retry.index, retry.repeats);
        }
        for (const PendingRetry& retry : m_retries) {
            WakeAt(std::max(retry.due, HostOf(retry.index)->nextStart), now);
        }
        for (auto held = m_heldHosts.begin(); held != m_heldHosts.end() && HasSlot();) {
            HostState* host = *held;
            while (HasSlot() && !host->waiting.empty() && CanStart(*host, now)) {
                const std::size_t index = host->waiting.front();
                host->waiting.pop_front();
                --m_waitingCount;
                Start(index, 0);
            }
            if (host->waiting.empty()) {
                held = m_heldHosts.erase(held);
            } else {
                WakeAt(host->nextStart, now);
                ++held;
            }
        }
        while (HasSlot() && m_next < m_addresses.Count()) {
            // The per-server limit is kept here rather than by libcurl, whose queue of transfers
            // waiting for a connection can sit idle for a second before it moves on.
            HostState* host = HostOf(m_next);
            if (host->waiting.empty() && CanStart(*host, now)) {
                Start(m_next++, 0);
                continue;
            }
            WakeAt(host->nextStart, now);
            if (m_jobs == 1) {
                break; // one job keeps to the order of the addresses
            }
            if (host->waiting.empty()) {
                m_heldHosts.push_back(host);
            }
            host->waiting.push_back(m_next++);
            ++m_waitingCount;
        }
    }

    [[nodiscard]] bool CanStart(const HostState& host, Clock::time_point now) const
    {
        return host.active < m_hostLimit && host.nextStart <= now;
    }

    // Lets the probe's server take the next request one interval after this one left, or after now
    // when it ended without sending.
    void Pace(Probe& probe) const
    {
        if (probe.paced || m_options.policy.hostInterval.count() <= 0) {
            return;
        }
        const std::optional<Clock::time_point> sent = probe.transfer->FirstSent();
        if (sent || probe.transfer->Failed() || probe.transfer->Finished()) {
            probe.host->nextStart = sent.value_or(Clock::now()) + m_options.policy.hostInterval;
            probe.paced = true;
        }
    }

    // Something held back by time alone may start at `when`.
    void WakeAt(Clock::time_point when, Clock::time_point now)
    {
        if (when > now && when != Clock::time_point::max() && (!m_wakeAt || when < *m_wakeAt)) {
            m_wakeAt = when;
        }
    }

    // Lets libcurl move every transfer on, follows redirects, and concludes each probe that has
    // ended. True when any has ended, so that the next can start at once.
    bool Reap()
    {
        int running = 0;
        curl_multi_perform(m_multi.get(), &running);
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(m_multi.get(), &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            const auto owner = std::find_if(m_active.begin(), m_active.end(), [message](const Probe& probe) {
                return probe.transfer->Easy() == message->easy_handle;
            });
            if (owner != m_active.end()) {
                owner->transfer->OnDone(message->data.result);
            }
        }

        bool anyEnded = false;
        for (auto it = m_active.begin(); it != m_active.end();) {
            Pace(*it);
            CollectPage(*it);
            if (HasEnded(*it)) {
                anyEnded = true;
                Probe probe = std::move(*it);
                it = m_active.erase(it);
                Conclude(probe);
            } else {
                ++it;
            }
        }
        return anyEnded;
    }

    // Waits for socket activity, a stop, or the time of the next start held back by time.
    void Wait()
    {
        int wait = kPollMilliseconds;
        if (m_wakeAt) {
            const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(*m_wakeAt - Clock::now());
            wait = static_cast<int>(std::clamp<long long>(untilDue.count(), 0, kPollMilliseconds));
        }
        curl_multi_poll(m_multi.get(), nullptr, 0, wait, nullptr);
    }

    // For a probe that keeps its page: decides once the final headers are in whether the answer is
    // one, and moves its body bytes into the page, or drops them when it is not.
    void CollectPage(Probe& probe) const
    {
        Transfer& transfer = *probe.transfer;
        if (!probe.keepsPage || !transfer.HeadersDone()) {
            return;
        }
        if (!probe.isPage) {
            const unsigned status = transfer.StatusCode();
            probe.isPage = status >= 200 && status < 300 &&
                           (m_options.keepsAnyType ||
                            IsHtmlType(transfer.HeaderValue("Content-Type").value_or(std::string())));
        }
        if (!transfer.HasBody()) {
            return;
        }
        const std::size_t room = *probe.isPage && !probe.pageCut
                                     ? m_options.pageLimit - std::min(m_options.pageLimit, probe.page.size())
                                     : 0;
        if (!transfer.MoveBodyTo(probe.page, room) && *probe.isPage) {
            probe.pageCut = true;
        }
        transfer.ResumeIfPaused();
    }

    // Moves a redirected probe on to its target, unless a filter keeps that out; true when the probe
    // has ended. A probe that keeps no page ends with its final headers: its body is never read.
    [[nodiscard]] bool HasEnded(Probe& probe) const
    {
        Transfer& transfer = *probe.transfer;
        if (transfer.RedirectPending() && !transfer.Failed()) {
            const std::string& target = *transfer.RedirectTarget();
            if (m_options.admitsHop && !m_options.admitsHop(target)) {
                probe.excludedHop = target;
                return true;
            }
            return !transfer.FollowRedirect();
        }
        if (transfer.HeadersDone()) {
            if (probe.isPage.value_or(false) && !probe.pageCut) {
                return transfer.Failed() || transfer.Finished() || !transfer.CheckLiveness();
            }
            return !PassesBody(probe);
        }
        return transfer.Failed() || transfer.Finished() || !transfer.CheckLiveness();
    }

    // Whether to let a probe's small body through a moment longer, so that its connection is kept.
    [[nodiscard]] static bool PassesBody(Probe& probe)
    {
        const Transfer& transfer = *probe.transfer;
        if (transfer.Finished() || transfer.Failed()) {
            return false;
        }
        const auto now = Clock::now();
        if (!probe.headersDone) {
            probe.headersDone = now;
        }
        const std::optional<std::uint64_t> length = transfer.ContentLength();
        return length && *length <= kPassableBody && now - *probe.headersDone < kPassableBodyWait;
    }

    HostState* HostOf(std::size_t index) { return &m_hosts[HostKey(m_addresses.At(index))]; }

    void Start(std::size_t index, int repeats)
    {
        Probe probe;
        probe.index = index;
        probe.transfer =
            std::make_unique<Transfer>(m_options.request, m_options.statusCallback, m_options.stopToken);
        probe.repeats = repeats;
        probe.host = HostOf(index);
        probe.keepsPage = m_options.keepsPage && m_options.keepsPage(index);
        ++probe.host->active;
        if (m_options.policy.hostInterval.count() > 0) {
            // The interval runs from the moment the request leaves, which a new connection delays;
            // until then the server takes nothing more.
            probe.host->nextStart = Clock::time_point::max();
        }
        if (probe.transfer->Begin(m_multi.get(), std::string(m_addresses.At(index)), probe.keepsPage)) {
            m_active.push_back(std::move(probe));
        } else {
            Conclude(probe);
        }
    }

    // Ends a probe: reports it, or asks again later as the retry policy says.
    void Conclude(Probe& probe)
    {
        Transfer& transfer = *probe.transfer;
        ProbeResult result = probe.excludedHop ? ExcludedHopResult(transfer, *probe.excludedHop)
                                               : ResultOf(transfer, m_options);
        if (probe.isPage.value_or(false)) {
            result.pageKept = true;
            result.page = std::move(probe.page);
            if (probe.pageCut) {
                result.pageError = "The page is larger than " + MegabytesText(m_options.pageLimit) +
                                   "; only its beginning was read";
            } else if (transfer.Failed()) {
                result.pageError = transfer.ErrorText();
            }
        }
        // A hop kept out is the run's own choice, which asking again cannot change.
        const bool excluded = probe.excludedHop.has_value();
        const RequestEnd end{excluded ? 0u : result.status,
                             result.status == 0 && transfer.FailedInTransit(),
                             result.status != 0 && !excluded ? transfer.RetryAfter() : std::nullopt,
                             probe.repeats};
        const auto delay = NextRetryDelay(m_options.policy.retry, end, m_jitter(m_random));
        Pace(probe);
        transfer.EmitRequestComplete(result.status != 0);
        transfer.Release();
        if (m_options.statusCallback) {
            // Its connection may still be open, and will tell it when it closes.
            m_observedTransfers.push_back(std::move(probe.transfer));
        }
        --probe.host->active;
        if (m_options.stopToken.stop_requested()) {
            return;
        }
        if (delay) {
            m_retries.push_back({Clock::now() + *delay, probe.index, probe.repeats + 1});
        } else {
            m_onResult(probe.index, result);
        }
    }

    void FailAll()
    {
        ProbeResult failed;
        failed.error = FailureMessage(CURLE_OUT_OF_MEMORY, nullptr);
        for (std::size_t index = 0; index < m_addresses.Count(); ++index) {
            ProbeResult each = failed; // each handler call may take from its own
            m_onResult(index, each);
        }
    }

    const ProbeOptions& m_options;
    ProbeSource& m_addresses;
    const ProbeEngine::ResultHandler& m_onResult;
    const std::size_t m_jobs;
    const int m_hostLimit;

    // Declared before the multi handle, so that they outlive it.
    std::vector<Probe> m_active;
    std::vector<std::unique_ptr<Transfer>> m_observedTransfers;
    MultiHandle m_multi;
    std::optional<std::stop_callback<Waker>> m_waker;

    std::vector<PendingRetry> m_retries;
    std::size_t m_next = 0;
    // Keyed by views into the addresses, which stay where they are while the run lasts.
    std::unordered_map<std::string_view, HostState> m_hosts;
    // Servers with addresses held back, in the order they were first held.
    std::vector<HostState*> m_heldHosts;
    std::size_t m_waitingCount = 0;
    std::optional<Clock::time_point> m_wakeAt;
    // Spreads the waits of repeats, so that probes failed together do not come back together.
    std::minstd_rand m_random{static_cast<std::uint_fast32_t>(Clock::now().time_since_epoch().count())};
    std::uniform_real_distribution<double> m_jitter{0.0, 1.0};
};

} // namespace

ProbeEngine::ProbeEngine(ProbeOptions options)
    : m_options(std::move(options))
{}

void ProbeEngine::Run(const std::vector<std::string>& addresses, const ResultHandler& onResult) const
{
    // A fixed list never grows, so its entries stay where they are.
    class FixedSource final : public ProbeSource
    {
    public:
        explicit FixedSource(const std::vector<std::string>& addresses)
            : m_addresses(addresses)
        {}
        [[nodiscard]] std::size_t Count() const override { return m_addresses.size(); }
        [[nodiscard]] std::string_view At(std::size_t index) const override { return m_addresses[index]; }

    private:
        const std::vector<std::string>& m_addresses;
    };
    FixedSource source(addresses);
    Run(source, onResult);
}

void ProbeEngine::Run(ProbeSource& addresses, const ResultHandler& onResult) const
{
    Scheduler(m_options, addresses, onResult).Run();
}

} // namespace quorvane
