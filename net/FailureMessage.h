#pragma once

#include <curl/curl.h>

#include <string>

namespace quorvane {

// The user-facing message for a failed transfer, in the words a desktop internet client uses.
// `detail` is libcurl's error buffer; it is shown only where the short message would hide the cause.
[[nodiscard]] std::string FailureMessage(CURLcode code, const char* detail);

// Messages for failures that the network layer detects itself.
inline constexpr const char* kCanceledMessage = "The operation was canceled";
inline constexpr const char* kTimedOutMessage = "The operation timed out";
inline constexpr const char* kNotHttpMessage = "The server's answer is not HTTP";
inline constexpr const char* kHeadersTooLargeMessage = "The server's headers are too large";

// Longest failure message handed to callers, as the platform client cuts its messages.
inline constexpr std::size_t kMaxFailureMessage = 255;

} // namespace quorvane
