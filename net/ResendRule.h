#pragma once

#include <chrono>

namespace quorvane {

// When an unanswered request goes out again. libcurl sends a request a second time when the reused
// connection it went out on died without an answer. That may happen once, on a connection of the
// request's own, and only when the connection died at once, as one that the server closed while it
// lay in the pool does: another pooled one could die the same way. A server that held the request
// a while before it closed has answered in its fashion. The time points come from the caller, so
// the rule holds without a clock.
class ResendRule
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Verdict
    {
        // Let the request go out.
        Send,
        // Stop it, to be sent once more on a fresh connection (see TakeFreshResend).
        ResendFresh,
        // Stop it: the request has had its chances and failed.
        GiveUp,
    };

    // A hop (a redirect's target, or the fresh re-send) begins: nothing sent yet.
    void StartHop();
    // The hop opened a new connection.
    void NewConnection();
    // libcurl is about to send the hop's request at `now`.
    [[nodiscard]] Verdict JudgeSend(Clock::time_point now);
    // True once after a ResendFresh verdict, when the stopped request is to be sent again; the
    // transfer has then used its one re-send on a fresh connection.
    [[nodiscard]] bool TakeFreshResend();
    // The hop's request has gone out at least once.
    [[nodiscard]] bool Sent() const { return m_sends > 0; }

private:
    int m_sends = 0;
    Clock::time_point m_firstSend;
    int m_newConnections = 0;
    bool m_resendFresh = false;
    bool m_resentFresh = false;
};

} // namespace quorvane
