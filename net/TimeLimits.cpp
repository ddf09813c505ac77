/*
 * Provides the wording for limit durations and the bookkeeping for one request's limits. A
 * deadline runs from Begin, each hop's connect limit runs from StartHop, and the idle limit runs
 * from the last thing heard once the hop has connected. Overrun covers the limits this program
 * checks itself; TimedOutMessage names the limit behind a time-out that libcurl reports.
 */
#include "net/TimeLimits.h"

#include <algorithm>

namespace quorvane {

std::string DurationText(std::chrono::milliseconds duration)
{
    const long long ms = duration.count();
    if (ms >= 120'000 && ms % 60'000 == 0) {
        return std::to_string(ms / 60'000) + " minutes";
    }
    if (ms == 1000) {
        return "1 second";
    }
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        // Adding 1000 keeps leading zeros: 300 ms becomes "1300", then "300", and after the zeros
        // are trimmed, "0.3 seconds"; 50 ms becomes "05".
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0') {
            fraction.pop_back();
        }
        text += '.' + fraction;
    }
    return text + " seconds";
}

TimeLimits::TimeLimits(std::chrono::milliseconds connect,
                       std::chrono::milliseconds idle,
                       std::chrono::milliseconds deadline)
    : m_connect(connect)
    , m_idle(idle)
    , m_deadline(deadline)
{}

void TimeLimits::Begin(Clock::time_point now)
{
    m_begun = now;
}

void TimeLimits::StartHop(Clock::time_point now)
{
    m_hopBegun = now;
    m_lastHeard = now;
    m_connected = false;
}

void TimeLimits::Connected(Clock::time_point now)
{
    m_connected = true;
    m_lastHeard = now;
}

void TimeLimits::Heard(Clock::time_point now)
{
    m_lastHeard = now;
}

// With a 30 s deadline and a hop that begins 12 s in, the result is 18 s. A hop that begins after
// the deadline gets 1 ms rather than a zero or negative value.
std::chrono::milliseconds TimeLimits::HopLimit() const
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_begun + m_deadline - m_hopBegun);
    return std::max(left, std::chrono::milliseconds(1));
}

std::optional<std::string> TimeLimits::Overrun(Clock::time_point now) const
{
    if (now - m_begun > m_deadline) {
        return "The request took longer than " + DurationText(m_deadline);
    }
    // Before the connection the connect limit speaks, and libcurl keeps that one.
    if (m_connected && now - m_lastHeard > m_idle) {
        return "The server sent nothing for " + DurationText(m_idle);
    }
    return std::nullopt;
}

std::string TimeLimits::TimedOutMessage() const
{
    // libcurl keeps two limits for us: the connection's and the deadline; the sooner one struck.
    if (!m_connected && m_hopBegun + m_connect < m_begun + m_deadline) {
        return "No connection with the server within " + DurationText(m_connect);
    }
    return "The request took longer than " + DurationText(m_deadline);
}

} // namespace quorvane
