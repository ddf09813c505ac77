#pragma once

#include <chrono>
#include <optional>
#include <stop_token>

namespace quorvane {

// Longest wait granted to a server that asks for a repeat later.
inline constexpr std::chrono::milliseconds kMaxRetryDelay{10'000};
// Longest wait of the back-off between repeats, jitter included.
inline constexpr std::chrono::milliseconds kMaxBackOff{60'000};

// The wait before asking again, when a 429 or 503 response asks for one with Retry-After,
// capped at kMaxRetryDelay. Empty when the response asks for nothing.
[[nodiscard]] std::optional<std::chrono::milliseconds>
RetryDelay(unsigned status, std::optional<std::chrono::seconds> retryAfter);

// When a probe asks its address again.
struct RetryPolicy
{
    // Repeats after a fault that may pass: a time limit, a connection that broke or closed without
    // an answer, a 502, 503 or 504, or a 429 that says when. With 0, only a 429 or 503 that says
    // when (Retry-After) is asked again, once.
    int retries = 0;
    // The first wait of the back-off; each further one doubles, plus up to half again at random.
    std::chrono::milliseconds wait{1000};
};

// How one request of a probe ended, as the retry policy sees it.
struct RequestEnd
{
    // The final status; 0 when no response arrived.
    unsigned status = 0;
    // No response, through a fault on the way that may pass.
    bool failedInTransit = false;
    // What the response asked for with Retry-After.
    std::optional<std::chrono::seconds> retryAfter;
    // Repeats made before this request.
    int repeats = 0;
};

// The wait before the next repeat under `policy`, or empty when the probe ends here. `jitter`, in
// [0, 1), picks where the wait falls in its random half. A server's Retry-After is honoured up to
// kMaxRetryDelay, and never shortens the back-off's own wait.
[[nodiscard]] std::optional<std::chrono::milliseconds>
NextRetryDelay(const RetryPolicy& policy, const RequestEnd& end, double jitter);

} // namespace quorvane
