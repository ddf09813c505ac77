#pragma once

#include <chrono>
#include <optional>
#include <stop_token>

namespace quorvane {

// Longest wait granted to a server that asks for a repeat later.
inline constexpr std::chrono::milliseconds kMaxRetryDelay{10'000};

// The wait before asking again, when a 429 or 503 response asks for one with Retry-After,
// capped at kMaxRetryDelay. Empty when the response asks for nothing.
[[nodiscard]] std::optional<std::chrono::milliseconds>
RetryDelay(unsigned status, std::optional<std::chrono::seconds> retryAfter);

} // namespace quorvane
