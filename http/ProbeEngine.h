#pragma once

#include "http/RetryAfter.h"
#include "http/Verdict.h"
#include "net/RequestOptions.h"
#include "net/StatusEvent.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

// At most this many probes go to one server at once, unless told otherwise.
inline constexpr int kMaxConnectionsPerHost = 8;
// A page that a probe keeps is cut after this many bytes, unless told otherwise.
inline constexpr std::size_t kMaxKeptPage = std::size_t{32} << 20;

// How probes judge answers, ask again and spare each server; the window keeps the defaults.
struct ProbePolicy
{
    // The statuses that count as alive; empty: below 400.
    AcceptedStatuses accept;
    RetryPolicy retry;
    // Probes in flight to one server (scheme, host and port) at once.
    int hostConcurrency = kMaxConnectionsPerHost;
    // Least time between the starts of two probes of one server; redirects they follow are not held.
    std::chrono::milliseconds hostInterval{0};
};

// How a run of probes goes.
struct ProbeOptions
{
    ProbeOptions() { request.bypassCaches = true; }

    // Every probe asks past caches unless told otherwise.
    RequestOptions request;
    // Probes in flight at once; 1 probes one address after another, in order.
    int jobs = 1;
    // Ends the run within a fraction of a second.
    std::stop_token stopToken;
    // Response headers whose values the results carry, such as Last-Modified.
    std::vector<std::string> headers;
    // Progress events of every probe. Without one, no probe pays for observing.
    std::function<void(const StatusEvent&)> statusCallback;
    ProbePolicy policy;
    // Whether the probe of the address at an index keeps the body of its answer when that answer is
    // an HTML page (a 2xx status and an HTML media type); none do when it is empty.
    std::function<bool(std::size_t index)> keepsPage;
    // A kept page is cut after this many bytes.
    std::size_t pageLimit = kMaxKeptPage;
    // Whether a probe may follow a redirect to an address; one that may not ends as Excluded. Every
    // hop may, when it is empty.
    std::function<bool(const std::string& address)> admitsHop;
    // A probe asked to keep its page keeps any 2xx answer's body, whatever its media type (for
    // files such as robots.txt).
    bool keepsAnyType = false;
};

// The outcome of one probe, with what a user needs to see why.
struct ProbeResult
{
    Verdict verdict = Verdict::Broken;
    // Alive by the liveness rule: the verdict is Alive.
    bool alive = false;
    // The final status after redirects; 0 when no response arrived.
    unsigned status = 0;
    // The final status line's reason phrase, as the server wrote it.
    std::string reason;
    // Why the verdict is what it is, where the status does not say it all ("access was denied").
    std::string why;
    // The failure message when no response arrived.
    std::string error;
    // The address that answered last, after redirects.
    std::string finalAddress;
    // Name and value of each header asked for in ProbeOptions that the final response carried.
    std::vector<std::pair<std::string, std::string>> headers;
    // The final response's Content-Type, as the server wrote it.
    std::string contentType;
    // The answer was an HTML page that the probe kept (see ProbeOptions::keepsPage).
    bool pageKept = false;
    // That page's bytes, as far as they were read.
    std::string page;
    // Why the kept page is not whole (a time limit, a broken connection, its size); empty when it is.
    std::string pageError;
};

// The addresses of a run that may grow while it runs: its result handler may add addresses, which
// the run then probes too. A listed address keeps its index and its bytes (where At views them)
// until the run ends.
class ProbeSource
{
public:
    virtual ~ProbeSource() = default;
    [[nodiscard]] virtual std::size_t Count() const = 0;
    [[nodiscard]] virtual std::string_view At(std::size_t index) const = 0;

    // A source that other threads feed (a page being read, pages being looked into) hears here, as
    // the run begins, how to have the engine look at it again at once; any thread may call `wake`
    // while the run lasts. As the run ends, it is told an empty one, and may no longer call the
    // old one once that call has returned.
    virtual void Attach(std::function<void()> wake) { static_cast<void>(wake); }
    // Takes in what other threads have handed over since the last call: new addresses, and work
    // on results. Called on the engine's thread before each round; the only place besides the
    // result handler where the source may change.
    virtual void Refresh() {}
    // Whether more addresses may still come, or work on results is still under way, although every
    // listed address has ended: the run waits for it rather than ending.
    [[nodiscard]] virtual bool Growing() const { return false; }
};

// The one engine behind every probe: requests each address (headers only, on shared connections,
// unless the probe keeps its page),
// follows redirects, asks again as the retry policy says, and judges it by JudgeResponse. At most
// `jobs` probes are in flight, a retry's wait included, at most the policy's host concurrency to
// one server, and their starts kept the host interval apart. Runs on the calling thread.
class ProbeEngine
{
public:
    // The result is the handler's to take from (a kept page, say); the engine drops it afterwards.
    using ResultHandler = std::function<void(std::size_t index, ProbeResult& result)>;

    explicit ProbeEngine(ProbeOptions options);

    // Probes every address and hands each result to `onResult` as soon as its probe ends, on this
    // thread. Returns when all have ended, or soon after a stop request; a probe that the stop cut
    // short is never reported, since it proves nothing about its address.
    void Run(const std::vector<std::string>& addresses, const ResultHandler& onResult) const;
    // The same for addresses that the handler adds to while the run lasts; they are probed in the
    // order they were added (strictly, with one job), and the run ends when every one has ended.
    void Run(ProbeSource& addresses, const ResultHandler& onResult) const;

private:
    ProbeOptions m_options;
};

} // namespace quorvane
