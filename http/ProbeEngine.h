#pragma once

#include "http/Verdict.h"
#include "net/RequestOptions.h"
#include "net/StatusEvent.h"

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {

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
};

// At most this many probes go to one server at once.
inline constexpr int kMaxConnectionsPerHost = 8;

// The one engine behind every probe: requests each address (headers only, on shared connections),
// follows redirects, asks once more when a busy server says when, and judges it by JudgeResponse.
// At most `jobs` probes are in flight, a retry's wait included, and at most
// kMaxConnectionsPerHost to one server. Runs on the calling thread.
class ProbeEngine
{
public:
    using ResultHandler = std::function<void(std::size_t index, const ProbeResult& result)>;

    explicit ProbeEngine(ProbeOptions options);

    // Probes every address and hands each result to `onResult` as soon as its probe ends, on this
    // thread. Returns when all have ended, or soon after a stop request; a probe that the stop cut
    // short is never reported, since it proves nothing about its address.
    void Run(const std::vector<std::string>& addresses, const ResultHandler& onResult) const;

private:
    ProbeOptions m_options;
};

} // namespace quorvane
