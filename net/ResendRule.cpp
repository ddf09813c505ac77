#include "net/ResendRule.h"

namespace quorvane {

namespace {

// A reused connection that dies within this long of a request was stale in the pool.
constexpr std::chrono::seconds kStaleConnectionDeath{1};

} // namespace

void ResendRule::StartHop()
{
    m_sends = 0;
    m_newConnections = 0;
}

void ResendRule::NewConnection()
{
    ++m_newConnections;
}

ResendRule::Verdict ResendRule::JudgeSend(Clock::time_point now)
{
    if (++m_sends == 1) {
        m_firstSend = now;
        return Verdict::Send;
    }
    if (m_resentFresh || m_sends > 2 || now - m_firstSend > kStaleConnectionDeath) {
        return Verdict::GiveUp;
    }
    // libcurl re-sends on a connection it opened for the purpose: that one is fresh already.
    if (m_newConnections == 0) {
        m_resendFresh = true;
        return Verdict::ResendFresh;
    }
    return Verdict::Send;
}

bool ResendRule::TakeFreshResend()
{
    if (!m_resendFresh) {
        return false;
    }
    m_resendFresh = false;
    m_resentFresh = true;
    return true;
}

} // namespace quorvane
