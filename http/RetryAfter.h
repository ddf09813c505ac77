#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <stop_token>
#include <string>

namespace quorvane {

// Longest wait granted to a server that asks for a repeat later.
inline constexpr std::chrono::milliseconds kMaxRetryDelay{10'000};

// The wait before asking again, when a 429 or 503 response carries Retry-After (seconds or an HTTP
// date, read against `now`), capped at kMaxRetryDelay. Empty when the response asks for nothing.
[[nodiscard]] std::optional<std::chrono::milliseconds>
RetryDelay(unsigned status, const std::optional<std::string>& retryAfter, std::time_t now);

// Waits for `delay` unless a stop is requested first; true when the whole delay passed.
[[nodiscard]] bool WaitUnlessStopped(std::chrono::milliseconds delay, const std::stop_token& stopToken);

} // namespace quorvane
