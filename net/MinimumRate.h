#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace quorvane {

// The floor under a body's speed: from the body's first byte, each stretch of the idle limit's
// length must bring its share of bytes, so that a server that trickles cannot hold a fetch for
// ever. Before the first byte the idle limit speaks for a silence. The time points come from the
// caller, so the rule holds without a clock.
class MinimumRate
{
public:
    using Clock = std::chrono::steady_clock;

    // `bytesPerSecond` 0 sets no floor.
    MinimumRate(std::size_t bytesPerSecond, std::chrono::milliseconds stretch);

    // A new hop begins: its body has not started.
    void Restart();
    // `count` bytes of body arrived at `now`.
    void Received(Clock::time_point now, std::size_t count);
    // The failure message when the stretch that has run its length by `now` brought too few bytes;
    // empty otherwise. A stretch that brought enough makes way for the next one.
    [[nodiscard]] std::optional<std::string> Check(Clock::time_point now);

private:
    std::size_t m_bytesPerSecond;
    std::chrono::milliseconds m_stretch;
    // The current stretch: when it began (empty until the body's first byte) and what it brought.
    std::optional<Clock::time_point> m_stretchStart;
    std::size_t m_stretchBytes = 0;
};

} // namespace quorvane
