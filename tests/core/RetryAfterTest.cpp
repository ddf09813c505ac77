#include "http/RetryAfter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorvane {
namespace {

using std::chrono::milliseconds;

TEST(RetryAfter, OnlyBusyAnswersAskAgainAndTheWaitIsCapped)
{
    struct Case
    {
        unsigned status;
        long long retryAfter; // seconds; -1: no header
        long long expectedMs; // -1: no retry
    };
    const Case cases[] = {
        {503, 2, 2000},
        {429, 0, 0},
        {429, 3600, 10'000},
        {503, -1, -1},
        {500, 2, -1},
        {200, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + std::to_string(c.retryAfter));
        const auto header =
            c.retryAfter >= 0 ? std::optional(std::chrono::seconds(c.retryAfter)) : std::nullopt;
        const auto delay = RetryDelay(c.status, header);
        if (c.expectedMs < 0) {
            EXPECT_EQ(delay, std::nullopt);
        } else {
            EXPECT_EQ(delay, milliseconds(c.expectedMs));
        }
    }
}

} // namespace
} // namespace quorvane
