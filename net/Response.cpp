/*
 * Owns one request's multi handle and its Transfer, and drives them synchronously on the caller's
 * thread. Start pumps libcurl until the final response's headers arrive, following each redirect.
 * Read pumps again only when no body bytes are buffered. A stop request wakes the wait through
 * curl_multi_wakeup, and Close tears things down in an order that keeps the transfer's handles
 * valid.
 */
#include "net/Response.h"

#include "net/FailureMessage.h"
#include "net/Session.h"

namespace quorvane {

namespace {

// Longest wait for socket activity before stop requests and time-outs are looked at again.
constexpr int kPollMilliseconds = 50;

} // namespace

Response::Response(const RequestOptions& options,
                   Transfer::StatusCallback callback,
                   std::stop_token stopToken)
    : m_stopToken(stopToken)
    , m_multi(curl_multi_init())
    , m_transfer(options, std::move(callback), std::move(stopToken))
{}

Response::~Response()
{
    Close();
}

// The loop alternates between pumping and following redirects. A pump that ends with the transfer
// finished but no final headers, such as an empty reply, becomes a "got nothing" failure.
// RequestComplete is emitted whether the request succeeded or failed.
bool Response::Start(const std::string& address)
{
    if (!m_multi) {
        m_transfer.Fail(FailureMessage(CURLE_OUT_OF_MEMORY, nullptr));
        return false;
    }
    if (m_stopToken.stop_possible()) {
        // The waker is set up only when a stop can be requested; it runs curl_multi_wakeup from
        // the stopping thread.
        m_stopWaker.emplace(m_stopToken, Waker{m_multi.get()});
    }
    bool ok = m_transfer.Begin(m_multi.get(), address, true);
    while (ok) {
        ok = Pump([this] { return m_transfer.HeadersDone() || m_transfer.RedirectPending(); });
        if (!ok || !m_transfer.RedirectPending()) {
            break;
        }
        ok = m_transfer.FollowRedirect();
    }
    if (ok && !m_transfer.HeadersDone()) {
        m_transfer.Fail(FailureMessage(CURLE_GOT_NOTHING, nullptr));
        ok = false;
    }
    m_transfer.EmitRequestComplete(ok);
    return ok;
}

// The state is checked before each round, so a condition that holds already costs no poll. After
// each round the same conditions are checked again to skip the 50 ms wait. CheckLiveness runs
// every round, so time limits and stop requests are noticed within about one poll interval.
bool Response::Pump(const std::function<bool()>& isDone)
{
    for (;;) {
        if (isDone()) {
            return true;
        }
        if (m_transfer.Failed()) {
            return false;
        }
        if (m_transfer.Finished()) {
            return true;
        }
        if (!m_transfer.CheckLiveness()) {
            return false;
        }
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(m_multi.get(), &running); code != CURLM_OK) {
            m_transfer.Fail(curl_multi_strerror(code));
            return false;
        }
        int queued = 0;
        // Only completion messages matter here; OnDone decides whether a completion is final or
        // starts a fresh re-send.
        while (const CURLMsg* message = curl_multi_info_read(m_multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE) {
                m_transfer.OnDone(message->data.result);
            }
        }
        if (isDone() || m_transfer.Failed() || m_transfer.Finished()) {
            continue;
        }
        if (const CURLMcode code = curl_multi_poll(m_multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
            code != CURLM_OK) {
            m_transfer.Fail(curl_multi_strerror(code));
            return false;
        }
    }
}

// With no easy handle left, the result is -1 after a failure and 0 otherwise. Bytes already
// buffered are returned even after a failure, so -1 comes only once they are drained.
long Response::Read(char* buffer, std::size_t size)
{
    if (!m_transfer.Easy()) {
        return m_transfer.Failed() ? -1 : 0;
    }
    if (!m_transfer.HasBody()) {
        // A paused transfer must resume before the pump can bring more body bytes.
        m_transfer.ResumeIfPaused();
        if (!m_transfer.Finished() && !m_transfer.Failed()) {
            (void)Pump([this] { return m_transfer.HasBody(); });
        }
    }
    if (m_transfer.HasBody()) {
        return static_cast<long>(m_transfer.TakeBody(buffer, size));
    }
    return m_transfer.Failed() ? -1 : 0;
}

void Response::Close() noexcept
{
    // The stop callback is removed first, so a stop request from another thread can no longer wake
    // a multi handle that is about to be destroyed.
    m_stopWaker.reset();
    m_transfer.Detach();
    // Closing the multi handle closes its connections while the transfer can still report it.
    m_multi.reset();
    m_transfer.Release();
}

} // namespace quorvane
