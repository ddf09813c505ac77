/*
 * Checks two retry-delay functions against tables of cases. RetryDelay maps a status and an
 * optional Retry-After value to an optional wait. NextRetryDelay also takes a RetryPolicy (retry
 * count, base wait), a RequestEnd (status, whether the failure came in transit, Retry-After,
 * repeats done so far) and a jitter fraction. In each row, -1 marks an absent header or an
 * expected "no retry", which the test compares with std::nullopt.
 */
#include "http/RetryAfter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorvane {
namespace {

using std::chrono::milliseconds;

// The rows show that only 503 and 429 carrying a header get a wait. A header of 0 gives a zero
// wait rather than none, and 3600 s is cut to 10 s. 500 and 200 get nothing even when a header is
// present.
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
        // The optional is built from the row, so a header of 0 seconds stays distinct from no
        // header.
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

TEST(RetryAfter, RepeatsFollowThePolicyAndTheBackOffDoublesWithinItsBounds)
{
    struct Case
    {
        const char* name;
        int retries;
        long long waitMs;
        unsigned status;
        bool inTransit;
        long long retryAfter; // seconds; -1: no header
        int repeats;
        double jitter;
        long long expectedMs; // -1: no repeat
    };
    const Case cases[] = {
        {"without retries a busy server that says when", 0, 1000, 503, false, 2, 0, 0.5, 2000},
        {"without retries only once", 0, 1000, 503, false, 2, 1, 0.5, -1},
        {"without retries no repeat after a reset", 0, 1000, 0, true, -1, 0, 0.5, -1},
        {"reset, first repeat", 3, 100, 0, true, -1, 0, 0.0, 100},
        {"time-out, second repeat, most jitter", 3, 100, 0, true, -1, 1, 0.999, 299},
        {"504, third repeat", 3, 100, 504, false, -1, 2, 0.0, 400},
        {"502", 3, 100, 502, false, -1, 0, 0.5, 125},
        {"repeats used up", 3, 100, 503, false, -1, 3, 0.0, -1},
        {"a refused connection is an answer", 3, 100, 0, false, -1, 0, 0.0, -1},
        {"500 is an answer", 3, 100, 500, false, -1, 0, 0.0, -1},
        {"429 that does not say when", 3, 100, 429, false, -1, 0, 0.0, -1},
        {"429 that says when", 3, 100, 429, false, 2, 0, 0.0, 2000},
        {"Retry-After never shortens the back-off", 3, 4000, 503, false, 1, 0, 0.0, 4000},
        {"Retry-After is capped", 3, 100, 503, false, 3600, 0, 0.0, 10'000},
        {"the back-off is capped", 20, 1000, 0, true, -1, 19, 0.9, 60'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The policy's second member is the base wait in milliseconds.
        const RetryPolicy policy{c.retries, milliseconds(c.waitMs)};
        const RequestEnd end{c.status,
                             c.inTransit,
                             c.retryAfter >= 0 ? std::optional(std::chrono::seconds(c.retryAfter))
                                               : std::nullopt,
                             c.repeats};
        const auto delay = NextRetryDelay(policy, end, c.jitter);
        if (c.expectedMs < 0) {
            EXPECT_EQ(delay, std::nullopt);
        } else {
            EXPECT_EQ(delay, milliseconds(c.expectedMs));
        }
    }
}

} // namespace
} // namespace quorvane
