/*
 * Tracks a body's speed in stretches that start at the first body byte after Restart; the caller
 * passes in every time point.
 */
#include "net/MinimumRate.h"

#include "net/TimeLimits.h"

namespace quorvane {

MinimumRate::MinimumRate(std::size_t bytesPerSecond, std::chrono::milliseconds stretch)
    : m_bytesPerSecond(bytesPerSecond)
    , m_stretch(stretch)
{}

void MinimumRate::Restart()
{
    m_stretchStart.reset();
    m_stretchBytes = 0;
}

void MinimumRate::Received(Clock::time_point now, std::size_t count)
{
    if (!m_stretchStart) {
        m_stretchStart = now;
    }
    m_stretchBytes += count;
}

std::optional<std::string> MinimumRate::Check(Clock::time_point now)
{
    // Nothing is judged until a full stretch has passed. With 1000 bytes a second, after 31 s that
    // brought 20000 bytes, 20000 is less than 31000, so the check fails.
    if (m_bytesPerSecond == 0 || !m_stretchStart || now - *m_stretchStart < m_stretch) {
        return std::nullopt;
    }
    const auto seconds = std::chrono::duration<double>(now - *m_stretchStart).count();
    if (static_cast<double>(m_stretchBytes) < static_cast<double>(m_bytesPerSecond) * seconds) {
        return "The server sent less than " + std::to_string(m_bytesPerSecond) + " bytes a second for " +
               DurationText(m_stretch);
    }
    // A stretch that brought enough is closed, and the next one starts at `now` with no bytes.
    m_stretchStart = now;
    m_stretchBytes = 0;
    return std::nullopt;
}

} // namespace quorvane
