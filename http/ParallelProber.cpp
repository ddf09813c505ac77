/*
 * Probes a list of addresses on one libcurl multi handle, all from the calling thread. Each loop
 * round starts probes while fewer than m_jobs are active (due retries first, then addresses held
 * for a host that got room, then the next addresses in list order), then lets libcurl move the
 * transfers, ends the probes that are done, and polls. HostState counts each host's probes in
 * flight; an address whose host is at kMaxConnectionsPerHost waits in that host's queue until
 * conclude frees a slot and lists the host in hostsWithRoom. A stop wakes the poll through Waker
 * and ends the run without reporting the probes in flight.
 */
#include "http/ParallelProber.h"

#include "http/RetryAfter.h"
#include "net/CurlHandles.h"
#include "net/FailureMessage.h"
#include "net/Response.h"
#include "net/Session.h"
#include "net/Transfer.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace quorvane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMilliseconds = 50;
// A body up to this size is received and dropped so that its connection can serve the next probe;
// a larger one is cut off after the headers.
constexpr std::uint64_t kDrainableBody = 64 * 1024;

// Probes in flight to one host, and the ones held back until it has room.
struct HostState
{
    int active = 0;
    std::deque<std::size_t> waiting;
};

// host points into the hosts map, whose elements stay put as it grows; retried marks a second
// attempt, which conclude never schedules again.
struct Probe
{
    std::size_t index;
    std::unique_ptr<Transfer> transfer;
    bool retried;
    HostState* host;
};

// Scheme, host and port: the part of an address that decides which connections serve it.
std::string_view HostKey(std::string_view address)
{
    const auto authority = address.find("//");
    if (authority == std::string_view::npos) {
        return address;
    }
    return address.substr(0, address.find_first_of("/?#", authority + 2));
}

struct PendingRetry
{
    Clock::time_point due;
    std::size_t index;
};

// Run by the stop callback on the thread that requests the stop; curl_multi_wakeup ends a running
// curl_multi_poll at once instead of after up to kPollMilliseconds.
struct Waker
{
    CURLM* multi;
    void operator()() const noexcept { curl_multi_wakeup(multi); }
};

ProbeResult ResultOf(const Transfer& transfer)
{
    ProbeResult result;
    result.status = transfer.HeadersDone() ? transfer.StatusCode() : 0;
    // A 404 is dead but still gets finalAddress; a status of 0 means the headers never completed,
    // and an error text is given instead.
    result.alive = result.status >= 100 && result.status < 400;
    if (result.status != 0) {
        result.finalAddress = transfer.FinalAddress();
    } else {
        result.error = transfer.Failed() ? transfer.ErrorText() : FailureMessage(CURLE_GOT_NOTHING, nullptr);
    }
    return result;
}

// A probe whose headers are in: wait for a small body to end, so its connection can be reused.
bool WorthDraining(const Transfer& transfer)
{
    if (transfer.Finished() || transfer.Failed()) {
        return false;
    }
    // A missing or unreadable Content-Length is not drained, nor one of 70000, above the 65536
    // limit.
    const auto length = ParseContentLength(FindHeaderValue(transfer.RawHeaders(), "Content-Length"));
    return length && *length <= kDrainableBody;
}

} // namespace

ParallelProber::ParallelProber(int jobs, ProbeOptions options)
    : m_jobs(std::max(jobs, 1))
    , m_options(std::move(options))
{}

void ParallelProber::Run(const std::vector<std::string>& addresses, const ResultHandler& onResult) const
{
    const MultiHandle multi(curl_multi_init());
    if (!multi) {
        // Without a multi handle nothing can run, so every address is reported as out of memory,
        // in index order.
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            ProbeResult failed;
            failed.error = FailureMessage(CURLE_OUT_OF_MEMORY, nullptr);
            onResult(i, failed);
        }
        return;
    }
    curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, static_cast<long>(m_jobs));
    const std::stop_token& stop = m_options.stopToken;
    // Declared after multi, so it is destroyed first and a late stop cannot wake a freed handle.
    std::optional<std::stop_callback<Waker>> waker;
    if (stop.stop_possible()) {
        waker.emplace(stop, Waker{multi.get()});
    }

    SessionSettings settings;
    if (m_options.connectTimeout.count() > 0) {
        settings.connectTimeout = m_options.connectTimeout;
    }
    if (m_options.receiveTimeout.count() > 0) {
        settings.receiveTimeout = m_options.receiveTimeout;
    }

    std::vector<Probe> active;
    std::vector<PendingRetry> retries;
    std::size_t next = 0;
    // The per-host limit is kept here rather than by libcurl, whose queue of transfers waiting for a
    // connection can sit idle for a second before it moves on.
    std::unordered_map<std::string_view, HostState> hosts;
    std::deque<HostState*> hostsWithRoom;
    std::size_t waitingCount = 0;
    // operator[] creates a host's state on first use; the key views the string in addresses, which
    // outlives the run.
    const auto hostOf = [&](std::size_t index) { return &hosts[HostKey(addresses[index])]; };

    // Ends a probe: reports it, or asks again later when the server said when.
    const auto conclude = [&](Probe& probe) {
        const ProbeResult result = ResultOf(*probe.transfer);
        // Only a first attempt may be retried, whatever RetryDelay would say of the second.
        const auto delay = probe.retried
                               ? std::nullopt
                               : RetryDelay(result.status,
                                            FindHeaderValue(probe.transfer->RawHeaders(), "Retry-After"),
                                            std::time(nullptr));
        probe.transfer->Release();
        // A host may be queued in hostsWithRoom more than once; the slot filler checks again
        // before it starts anything.
        if (--probe.host->active < kMaxConnectionsPerHost && !probe.host->waiting.empty()) {
            hostsWithRoom.push_back(probe.host);
        }
        if (stop.stop_requested()) {
            return; // a probe cut short by the stop proves nothing about its address
        }
        if (delay) {
            retries.push_back({Clock::now() + *delay, probe.index});
        } else {
            onResult(probe.index, result);
        }
    };
    const auto start = [&](std::size_t index, bool retried) {
        // active counts up before Begin so that a failed Begin, concluded at once, counts it down
        // again.
        Probe probe{index, std::make_unique<Transfer>(settings, nullptr, stop), retried, hostOf(index)};
        ++probe.host->active;
        if (probe.transfer->Begin(multi.get(), addresses[index], kOpenReload, false)) {
            active.push_back(std::move(probe));
        } else {
            conclude(probe);
        }
    };

    while (!stop.stop_requested()) {
        const auto now = Clock::now();
        // Only active probes take slots here; pending retries hold none while they wait.
        while (static_cast<int>(active.size()) < m_jobs) {
            const auto due = std::find_if(
                retries.begin(), retries.end(), [now](const PendingRetry& r) { return r.due <= now; });
            if (due != retries.end()) {
                const std::size_t index = due->index;
                retries.erase(due);
                start(index, true);
                continue;
            }
            if (!hostsWithRoom.empty()) {
                HostState* host = hostsWithRoom.front();
                hostsWithRoom.pop_front();
                if (host->active < kMaxConnectionsPerHost && !host->waiting.empty()) {
                    const std::size_t index = host->waiting.front();
                    host->waiting.pop_front();
                    --waitingCount;
                    start(index, false);
                }
                continue;
            }
            // Walk on in list order; an address whose host is busy waits for a free slot there.
            bool started = false;
            while (!started && next < addresses.size()) {
                const std::size_t index = next++;
                if (HostState* host = hostOf(index); host->active >= kMaxConnectionsPerHost) {
                    host->waiting.push_back(index);
                    ++waitingCount;
                } else {
                    start(index, false);
                    started = true;
                }
            }
            // The list is exhausted, the rest queued behind busy hosts, so the slots wait for
            // conclusions or due retries.
            if (!started) {
                break;
            }
        }
        if (active.empty() && retries.empty() && next == addresses.size() && waitingCount == 0) {
            return;
        }

        int running = 0;
        curl_multi_perform(multi.get(), &running);
        int queued = 0;
        // Done messages carry libcurl's result, which OnDone records on the matching probe's
        // transfer; a handle not among active is ignored.
        while (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            const auto owner = std::find_if(active.begin(), active.end(), [message](const Probe& probe) {
                return probe.transfer->Easy() == message->easy_handle;
            });
            if (owner != active.end()) {
                owner->transfer->OnDone(message->data.result);
            }
        }

        bool anyEnded = false;
        for (auto it = active.begin(); it != active.end();) {
            Transfer& transfer = *it->transfer;
            bool ended = false;
            // A redirect continues on the same probe and slot; a FollowRedirect that fails ends
            // it.
            if (transfer.RedirectPending() && !transfer.Failed()) {
                ended = !transfer.FollowRedirect();
            } else if (transfer.HeadersDone()) {
                // With the headers in, the probe ends unless a small body is still arriving on a
                // live connection.
                ended = !WorthDraining(transfer) || !transfer.CheckLiveness();
            } else {
                ended = transfer.Failed() || transfer.Finished() || !transfer.CheckLiveness();
            }
            if (ended) {
                anyEnded = true;
                // Conclude runs before erase, which destroys the transfer that conclude still
                // reads.
                conclude(*it);
                it = active.erase(it);
            } else {
                ++it;
            }
        }

        if (anyEnded) {
            continue; // start the next probes at once
        }
        int wait = kPollMilliseconds;
        // With nothing in flight only retries remain, so the poll ends when the soonest is due:
        // one due in 20 ms gives 20, one already due gives 0, and anything past 50 ms is capped at
        // 50.
        if (active.empty() && !retries.empty()) {
            const auto soonest =
                std::min_element(retries.begin(), retries.end(), [](const auto& a, const auto& b) {
                    return a.due < b.due;
                })->due;
            const auto untilDue =
                std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now());
            wait = static_cast<int>(std::clamp<long long>(untilDue.count(), 0, kPollMilliseconds));
        }
        curl_multi_poll(multi.get(), nullptr, 0, wait, nullptr);
    }
    // After a stop the probes still in flight are released without a report.
    for (Probe& probe : active) {
        probe.transfer->Release();
    }
}

} // namespace quorvane
