/*
 * Turns how one request of a probe ended into the wait before asking again, or none. RetryDelay
 * honours only a Retry-After sent with a 429 or 503. NextRetryDelay uses that alone when the
 * policy allows no repeats, and otherwise a doubling back-off with jitter, which a Retry-After can
 * lengthen but never shorten.
 */
#include "http/RetryAfter.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

std::optional<std::chrono::milliseconds> RetryDelay(unsigned status,
                                                    std::optional<std::chrono::seconds> retryAfter)
{
    if ((status != 429 && status != 503) || !retryAfter) {
        return std::nullopt;
    }
    // Thirty seconds of Retry-After become 30000 ms and are clamped to 10000; a negative value
    // becomes 0.
    return std::clamp<std::chrono::milliseconds>(*retryAfter, std::chrono::milliseconds(0), kMaxRetryDelay);
}

std::optional<std::chrono::milliseconds>
NextRetryDelay(const RetryPolicy& policy, const RequestEnd& end, double jitter)
{
    if (policy.retries <= 0) {
        // With no repeats configured, only the first request may be repeated, and only because the
        // server asked.
        return end.repeats == 0 ? RetryDelay(end.status, end.retryAfter) : std::nullopt;
    }
    const bool worthRepeating = end.failedInTransit || end.status == 502 || end.status == 503 ||
                                end.status == 504 || (end.status == 429 && end.retryAfter);
    if (end.repeats >= policy.retries || !worthRepeating) {
        return std::nullopt;
    }
    // In floating point, so that many doublings saturate at the cap instead of overflowing.
    const double backOff = static_cast<double>(policy.wait.count()) * std::exp2(std::min(end.repeats, 40)) *
                           (1.0 + std::clamp(jitter, 0.0, 1.0) / 2);
    auto delay = std::chrono::milliseconds(
        static_cast<long long>(std::min(backOff, static_cast<double>(kMaxBackOff.count()))));
    if (end.retryAfter) {
        delay = std::max(delay, std::min<std::chrono::milliseconds>(*end.retryAfter, kMaxRetryDelay));
    }
    return delay;
}

} // namespace quorvane
