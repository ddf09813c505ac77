#pragma once

#include "http/ProviderSession.h"
#include "net/RequestOptions.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace quorvane {

class StatusObserver;

// Downloads the body of one address with a running status line, and judges whether an address is
// alive. Owns one ProviderSession while open. Lives on the thread that uses it.
class ResourceProvider
{
public:
    using WallClock = std::function<std::time_t()>;

    ResourceProvider() = default;
    ~ResourceProvider();
    ResourceProvider(const ResourceProvider&) = delete;
    ResourceProvider& operator=(const ResourceProvider&) = delete;

    // Opens a fresh session, replacing any open one; true when a session is open afterwards.
    [[nodiscard]] bool OpenSession(const std::string& agent, StatusObserver* window);
    // Closes and deletes the session; harmless when nothing is open.
    void Close();
    // The body of the address into `text`. False when the request fails, a read fails, or the final
    // status is 400 or above (the body is kept then). `agent` serves only when the session opens here.
    [[nodiscard]] bool Download(const std::string& address,
                                std::string& text,
                                const std::string& agent = {},
                                StatusObserver* window = nullptr);
    // The liveness verdict of the probe engine: true when the final response after redirects has a
    // status below 400. Only the headers are received. `text` gets the Last-Modified value, `contentLength`
    // the Content-Length value, `status` the final status (0 without a response).
    [[nodiscard]] bool CheckUrl(const std::string& address,
                                std::string& text,
                                std::uint32_t& contentLength,
                                std::uint32_t& status,
                                const std::string& agent = {},
                                StatusObserver* window = nullptr);

    // The session's status line, empty while closed.
    [[nodiscard]] std::string StatusText() const;

    std::unique_ptr<ProviderSession> session;
    // What every session of this provider starts from; the fields below refine it.
    RequestOptions request;
    // Milliseconds without data before a request fails; 0 keeps request.idleTimeout.
    std::uint32_t receiveTimeout = 0;
    bool reload = false;
    // Kilobytes per second of the last download, or its byte count while under a second had passed.
    double transferRate = 0.0;
    bool useProxy = false;
    std::int32_t proxyPort = 0;
    std::uint32_t statusCode = 0;
    std::string lastError;
    std::string proxyHost;
    std::string rawHeaders;
    // The Content-Type of the last completed download, empty when it named none.
    std::string contentType;
    // Address of the final response after redirects, of the last download or check.
    std::string finalAddress;
    // A larger page fails: a hostile server must not exhaust memory.
    std::size_t maxPageSize = std::size_t{256} << 20;
    // Stops every request of this provider within a fraction of a second.
    std::stop_token stopToken;
    // Seconds since 1970, read for the transfer rate; tests replace it.
    WallClock wallClock = [] { return std::time(nullptr); };

private:
    [[nodiscard]] bool EnsureSession(const std::string& agent, StatusObserver* window);
};

// One progress line of a download and the rate it reports, after `total` bytes in `elapsedSeconds`.
struct ProgressLine
{
    std::string text;
    double transferRate;
};
[[nodiscard]] ProgressLine FormatProgress(long long total, long long elapsedSeconds);

} // namespace quorvane
