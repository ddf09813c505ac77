#include "http/RetryAfter.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>

namespace quorvane {

std::optional<std::chrono::milliseconds>
RetryDelay(unsigned status, const std::optional<std::string>& retryAfter, std::time_t now)
{
    if ((status != 429 && status != 503) || !retryAfter || retryAfter->empty()) {
        return std::nullopt;
    }
    long long seconds = 0;
    const std::string& value = *retryAfter;
    const bool isNumber =
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (isNumber) {
        if (std::from_chars(value.data(), value.data() + value.size(), seconds).ec != std::errc()) {
            seconds = kMaxRetryDelay.count() / 1000; // more digits than fit: a very long wait
        }
    } else {
        const std::time_t when = curl_getdate(value.c_str(), nullptr);
        if (when == -1) {
            return std::nullopt;
        }
        seconds = static_cast<long long>(when) - static_cast<long long>(now);
    }
    seconds = std::clamp<long long>(seconds, 0, kMaxRetryDelay.count() / 1000);
    return std::chrono::milliseconds(seconds * 1000);
}

bool WaitUnlessStopped(std::chrono::milliseconds delay, const std::stop_token& stopToken)
{
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    (void)wakeUp.wait_for(lock, stopToken, delay, [] { return false; });
    return !stopToken.stop_requested();
}

} // namespace quorvane
