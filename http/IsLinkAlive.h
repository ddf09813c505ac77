#pragma once

#include <chrono>
#include <stop_token>
#include <string>

namespace quorvane {

// How one probe runs.
struct ProbeOptions
{
    // Zero keeps the session's default of 30 seconds.
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds receiveTimeout{0};
    std::stop_token stopToken;
};

// The outcome of one probe, with what a user needs to see why.
struct ProbeResult
{
    bool alive = false;
    // The final status after redirects; 0 when no response arrived.
    unsigned status = 0;
    // The failure message when no response arrived.
    std::string error;
    // The address that answered last, after redirects.
    std::string finalAddress;
};

// Probes one address on a fresh provider and session of its own, bypassing caches.
[[nodiscard]] ProbeResult ProbeLink(const std::string& address, const ProbeOptions& options = {});

// True when the address answers with a final status below 400.
[[nodiscard]] bool IsLinkAlive(std::string address);

} // namespace quorvane
