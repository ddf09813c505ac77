#pragma once

#include "net/Response.h"
#include "net/StatusEvent.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace quorvane {

// Settings of a session, read when a request starts.
struct SessionSettings
{
    // Sent as User-Agent; empty sends the program's own name and version.
    std::string agent;
    std::chrono::milliseconds connectTimeout{30'000};
    // A request that receives nothing for this long fails.
    std::chrono::milliseconds receiveTimeout{30'000};
    // host:port of a proxy; empty takes http_proxy, https_proxy and no_proxy from the environment.
    std::string proxy;
    // Ten redirects pass, an eleventh fails.
    int maxRedirects = 10;
};

enum OpenFlags : unsigned
{
    kOpenNone = 0,
    // Bypass caches on the way: the request asks for a fresh copy.
    kOpenReload = 1u << 0,
};

// What Open gives: a response whose headers have arrived, or the failure message.
struct OpenResult
{
    std::unique_ptr<Response> response;
    std::string errorText;
};

// A synchronous HTTP client session: settings, status events and a stop token shared by its
// requests. Used by one thread at a time; every response must be closed before the session dies.
class Session
{
public:
    using StatusCallback = std::function<void(const StatusEvent&)>;

    Session() = default;
    explicit Session(SessionSettings settings);

    SessionSettings& Settings() { return m_settings; }
    const SessionSettings& Settings() const { return m_settings; }
    void SetStatusCallback(StatusCallback callback) { m_statusCallback = std::move(callback); }
    // A stop request makes every blocking call of this session fail within a fraction of a second.
    void SetStopToken(std::stop_token stopToken) { m_stopToken = std::move(stopToken); }

    // Requests the address with GET, follows redirects and returns once the final response's headers
    // have arrived; the body is then read from the response.
    [[nodiscard]] OpenResult Open(const std::string& address, unsigned flags = kOpenNone) const;

private:
    SessionSettings m_settings;
    StatusCallback m_statusCallback;
    std::stop_token m_stopToken;
};

} // namespace quorvane
