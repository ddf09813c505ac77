#pragma once

#include "http/IsLinkAlive.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quorvane {

// Probes many addresses at once on one shared set of connections, with the verdicts of ProbeLink:
// at most `jobs` transfers in flight and at most kMaxConnectionsPerHost connections to one host.
// Runs on the calling thread.
class ParallelProber
{
public:
    using ResultHandler = std::function<void(std::size_t index, const ProbeResult& result)>;

    ParallelProber(int jobs, ProbeOptions options);

    // Probes every address and hands each result to `onResult` as soon as its probe ends, on this
    // thread. Returns when all have ended, or soon after a stop request (the rest go unreported).
    void Run(const std::vector<std::string>& addresses, const ResultHandler& onResult) const;

private:
    int m_jobs;
    ProbeOptions m_options;
};

inline constexpr long kMaxConnectionsPerHost = 8;

} // namespace quorvane
