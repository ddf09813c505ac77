#include "net/Session.h"

namespace quorvane {

Session::Session(SessionSettings settings)
    : m_settings(std::move(settings))
{}

OpenResult Session::Open(const std::string& address, unsigned flags) const
{
    std::unique_ptr<Response> response(new Response(m_settings, m_statusCallback, m_stopToken));
    if (!response->Start(address, flags)) {
        std::string errorText = response->ErrorText();
        return {nullptr, std::move(errorText)};
    }
    return {std::move(response), {}};
}

} // namespace quorvane
