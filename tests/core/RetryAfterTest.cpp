#include "http/RetryAfter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorvane {
namespace {

using std::chrono::milliseconds;

TEST(RetryAfter, DelayComesFromSecondsOrADateAndIsCapped)
{
    // Sun, 06 Nov 1994 08:49:37 GMT
    const std::time_t now = 784111777;
    struct Case
    {
        unsigned status;
        const char* value;    // nullptr: no header
        long long expectedMs; // -1: no retry
    };
    const Case cases[] = {
        {503, "2", 2000},
        {429, "0", 0},
        {429, "3600", 10'000},
        {503, "Sun, 06 Nov 1994 08:49:40 GMT", 3000},
        {503, "Sun, 06 Nov 1994 08:40:00 GMT", 0},
        {503, "soon", -1},
        {503, "-5", -1},
        {503, nullptr, -1},
        {500, "2", -1},
        {200, "2", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(none)");
        const auto header = c.value != nullptr ? std::optional<std::string>(c.value) : std::nullopt;
        const auto delay = RetryDelay(c.status, header, now);
        if (c.expectedMs < 0) {
            EXPECT_EQ(delay, std::nullopt);
        } else {
            EXPECT_EQ(delay, milliseconds(c.expectedMs));
        }
    }
}

TEST(RetryAfter, WaitEndsEarlyOnStop)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(WaitUnlessStopped(milliseconds(10'000), stop.get_token()));
    EXPECT_TRUE(WaitUnlessStopped(milliseconds(1), std::stop_token()));
}

} // namespace
} // namespace quorvane
