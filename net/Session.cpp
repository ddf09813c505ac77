/*
 * Creates each response from the session's current options, status callback and stop token, and
 * starts it before returning it.
 */
#include "net/Session.h"

namespace quorvane {

Session::Session(RequestOptions options)
    : m_options(std::move(options))
{}

OpenResult Session::Open(const std::string& address) const
{
    std::unique_ptr<Response> response(new Response(m_options, m_statusCallback, m_stopToken));
    if (!response->Start(address)) {
        // The error text is copied before the failed response is destroyed on return.
        std::string errorText = response->ErrorText();
        return {nullptr, std::move(errorText)};
    }
    return {std::move(response), {}};
}

} // namespace quorvane
