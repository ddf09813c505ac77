#pragma once

#include "net/RequestOptions.h"
#include "net/Response.h"
#include "net/StatusEvent.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace quorvane {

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
    explicit Session(RequestOptions options);

    // The options of the requests opened from now on.
    RequestOptions& Options() { return m_options; }
    const RequestOptions& Options() const { return m_options; }
    void SetStatusCallback(StatusCallback callback) { m_statusCallback = std::move(callback); }
    [[nodiscard]] const StatusCallback& GetStatusCallback() const { return m_statusCallback; }
    // A stop request makes every blocking call of this session fail within a fraction of a second.
    void SetStopToken(std::stop_token stopToken) { m_stopToken = std::move(stopToken); }

    // Requests the address with GET, follows redirects and returns once the final response's headers
    // have arrived; the body is then read from the response.
    [[nodiscard]] OpenResult Open(const std::string& address) const;

private:
    RequestOptions m_options;
    StatusCallback m_statusCallback;
    std::stop_token m_stopToken;
};

} // namespace quorvane
