#include "http/RetryAfter.h"

#include <algorithm>

namespace quorvane {

std::optional<std::chrono::milliseconds> RetryDelay(unsigned status,
                                                    std::optional<std::chrono::seconds> retryAfter)
{
    if ((status != 429 && status != 503) || !retryAfter) {
        return std::nullopt;
    }
    return std::clamp<std::chrono::milliseconds>(*retryAfter, std::chrono::milliseconds(0), kMaxRetryDelay);
}

} // namespace quorvane
