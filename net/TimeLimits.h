#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quorvane {

// "30 seconds", "1 second", "0.3 seconds", "10 minutes": a limit as a failure message names it.
[[nodiscard]] std::string DurationText(std::chrono::milliseconds duration);

// The time limits of one request: a deadline over the whole of it (redirects and re-sends
// included), a limit on setting up each hop's connection, and a limit on silence once connected.
// The transfer reports when things happen and asks which limit has struck; the time points come
// from the caller, so the rules hold without a clock.
class TimeLimits
{
public:
    using Clock = std::chrono::steady_clock;

    TimeLimits(std::chrono::milliseconds connect,
               std::chrono::milliseconds idle,
               std::chrono::milliseconds deadline);

    // The request begins: its deadline runs from `now`.
    void Begin(Clock::time_point now);
    // A hop (a redirect's target, or a re-send) begins at `now`, not yet connected.
    void StartHop(Clock::time_point now);
    // The hop's request goes out on a connection at `now`; from then on a silence counts.
    void Connected(Clock::time_point now);
    // The server sent something at `now`.
    void Heard(Clock::time_point now);

    // The longest wait for a connection to be set up.
    [[nodiscard]] std::chrono::milliseconds ConnectLimit() const { return m_connect; }
    // libcurl's own limit for the current hop: what was left of the deadline when the hop began, at
    // least 1 ms, so that libcurl's re-sends on a dead connection cannot outlast the deadline.
    [[nodiscard]] std::chrono::milliseconds HopLimit() const;
    // The failure message of the deadline, or else of the idle limit, when `now` is past it; empty
    // while neither has struck.
    [[nodiscard]] std::optional<std::string> Overrun(Clock::time_point now) const;
    // The failure message for a time-out that libcurl reports.
    [[nodiscard]] std::string TimedOutMessage() const;

private:
    std::chrono::milliseconds m_connect;
    std::chrono::milliseconds m_idle;
    std::chrono::milliseconds m_deadline;
    Clock::time_point m_begun;
    Clock::time_point m_hopBegun;
    Clock::time_point m_lastHeard;
    bool m_connected = false;
};

} // namespace quorvane
