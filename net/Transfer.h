#pragma once

#include "net/CurlHandles.h"
#include "net/HeaderSites.h"
#include "net/MinimumRate.h"
#include "net/RequestOptions.h"
#include "net/ResendRule.h"
#include "net/StatusEvent.h"
#include "net/TimeLimits.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// One GET request on one easy handle, run by a multi handle that its owner drives: options,
// callbacks, redirects (followed here, so that loops are caught and the limit holds), and the state
// of the current hop. Body bytes are kept for the owner to read, or dropped. The time limits, the
// minimum rate and the re-send rule live in their own classes; this one tells them what libcurl
// reports and acts on what they say.
class Transfer
{
public:
    using StatusCallback = std::function<void(const StatusEvent&)>;
    using Clock = std::chrono::steady_clock;

    Transfer(RequestOptions options, StatusCallback callback, std::stop_token stopToken);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Sets the request up and adds it to `multi`. False with ErrorText when it cannot start.
    [[nodiscard]] bool Begin(CURLM* multi, const std::string& address, bool keepBody);
    // Moves on from a redirect response to its target. False when that would loop or pass the limit.
    [[nodiscard]] bool FollowRedirect();
    // The multi handle reports the transfer ended with `result`.
    void OnDone(CURLcode result);
    // Marks the transfer failed with `message` unless it failed already.
    void Fail(std::string message);
    // As Fail, for a fault on the way that may pass: a time limit, or a connection that broke or
    // closed without an answer.
    void FailInTransit(std::string message);
    // Looks at the stop token and the receive time-out; false (and failed) when either has struck.
    [[nodiscard]] bool CheckLiveness();
    // Takes the handle out of its multi handle, which aborts a transfer still in progress.
    void Detach() noexcept;
    // Detaches and releases the easy handle.
    void Release() noexcept;
    void EmitRequestComplete(bool ok) const noexcept;

    [[nodiscard]] bool HeadersDone() const { return m_headersDone; }
    [[nodiscard]] bool RedirectPending() const { return m_redirectTo.has_value(); }
    // Where the pending redirect leads.
    [[nodiscard]] const std::optional<std::string>& RedirectTarget() const { return m_redirectTo; }
    [[nodiscard]] bool Finished() const { return m_finished; }
    [[nodiscard]] bool Failed() const { return m_failed; }
    // Failed by a fault on the way (see FailInTransit), which asking again may get past.
    [[nodiscard]] bool FailedInTransit() const { return m_failedInTransit; }
    [[nodiscard]] unsigned StatusCode() const { return m_statusCode; }
    [[nodiscard]] const std::string& ReasonPhrase() const { return m_reasonPhrase; }
    // When the first request of this transfer left; empty until it has.
    [[nodiscard]] std::optional<Clock::time_point> FirstSent() const { return m_firstSent; }
    [[nodiscard]] const std::string& RawHeaders() const { return m_rawHeaders; }
    // The value of the current response's first header of that name (any letter case), without
    // surrounding blanks; empty once the handle is released.
    [[nodiscard]] std::optional<std::string> HeaderValue(const std::string& name) const;
    // The current response's Content-Length, when it gave one.
    [[nodiscard]] std::optional<std::uint64_t> ContentLength() const;
    // The wait the current response asks for with Retry-After (seconds or a date), when it does.
    [[nodiscard]] std::optional<std::chrono::seconds> RetryAfter() const;
    [[nodiscard]] const std::string& FinalAddress() const { return m_finalAddress; }
    [[nodiscard]] const std::string& ErrorText() const { return m_errorText; }
    [[nodiscard]] CURL* Easy() const { return m_easy.get(); }

    // Body bytes received and not yet taken; a transfer pauses while too many wait here.
    [[nodiscard]] bool HasBody() const { return m_pendingOffset < m_pending.size(); }
    [[nodiscard]] std::size_t TakeBody(char* buffer, std::size_t size);
    // Moves the waiting body bytes to the end of `out`, at most `limit` of them, and drops the rest;
    // false when some were dropped.
    [[nodiscard]] bool MoveBodyTo(std::string& out, std::size_t limit);
    // Resumes a transfer paused by a full body buffer, once that buffer has been emptied.
    void ResumeIfPaused();

private:
    // The request's extra headers: the cache bypass and the caller's own lines, one list for the
    // site being checked and one for every other server.
    [[nodiscard]] bool SetHeaders(const std::string& firstAddress);
    // Builds one header list of `userLines` and the cache bypass where they do not replace it.
    [[nodiscard]] bool BuildHeaderList(const std::vector<const std::string*>& userLines, HeaderList& list);
    [[nodiscard]] bool StartHop(const std::string& address);
    // Takes the redirect target named by the current response's Location, or fails the transfer
    // when it is no http(s) address.
    void TakeRedirectTarget();
    void Emit(StatusEventCode status, std::string information = {}) const noexcept;

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int OnDebug(CURL*, curl_infotype type, char*, std::size_t, void* self);
    static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int OnCloseSocket(void* self, curl_socket_t socket);
    static int OnPrerequest(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);
    static int OnNewSocket(void* self, curl_socket_t socket, curlsocktype purpose);

    RequestOptions m_options;
    StatusCallback m_statusCallback;
    std::stop_token m_stopToken;

    CURLM* m_multi = nullptr;
    EasyHandle m_easy;
    // Sent to addresses within m_headerSites, and to every other one.
    HeaderList m_siteHeaders;
    HeaderList m_otherHeaders;
    HeaderSites m_headerSites;
    bool m_attached = false;
    bool m_keepBody = true;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};

    // The current hop: one request of a redirect chain.
    unsigned m_statusCode = 0;
    std::string m_reasonPhrase;
    std::string m_rawHeaders;
    std::string m_finalAddress;
    std::optional<std::string> m_redirectTo;
    // The hop's host went out in punycode, so libcurl's address for it is not the one asked for.
    bool m_hostConverted = false;
    std::vector<std::string> m_visited;
    int m_redirects = 0;
    bool m_headersDone = false;
    bool m_socketOpened = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_failedInTransit = false;
    TimeLimits m_timeLimits;
    MinimumRate m_minimumRate;
    ResendRule m_resendRule;
    std::optional<Clock::time_point> m_firstSent;
    std::string m_errorText;

    std::string m_pending;
    std::size_t m_pendingOffset = 0;
    bool m_paused = false;
};

} // namespace quorvane
