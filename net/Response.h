#pragma once

#include "net/CurlHandles.h"
#include "net/StatusEvent.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane::net {

struct SessionSettings;

// One HTTP request in flight: its final response's status and headers, and its body read in
// pieces. Closing before the body has been read aborts the transfer, so a probe never downloads it.
// Belongs to the thread that opened it.
class Response
{
public:
    using StatusCallback = std::function<void(const StatusEvent&)>;

    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;
    ~Response();

    // Copies up to `size` bytes of the body into `buffer`: the count, 0 at the end of the body, or -1
    // when the transfer failed (see ErrorText).
    [[nodiscard]] long Read(char* buffer, std::size_t size);

    // The final status code after redirects; 0 when none was received.
    [[nodiscard]] unsigned StatusCode() const { return m_statusCode; }
    // The final response's header lines as received, status line first, each ended by CR LF.
    [[nodiscard]] const std::string& RawHeaders() const { return m_rawHeaders; }
    // The value of the first header of that name (any letter case), without surrounding blanks.
    [[nodiscard]] std::optional<std::string> HeaderValue(std::string_view name) const;
    [[nodiscard]] std::optional<std::uint64_t> ContentLength() const;
    // The address of the final response, after redirects.
    [[nodiscard]] const std::string& FinalAddress() const { return m_finalAddress; }
    [[nodiscard]] const std::string& ErrorText() const { return m_errorText; }

    // Ends the transfer and releases its handles. Harmless when closed already.
    void Close() noexcept;

private:
    friend class Session;
    using Clock = std::chrono::steady_clock;

    Response(const SessionSettings& settings, StatusCallback callback, std::stop_token stopToken);
    [[nodiscard]] bool Start(const SessionSettings& settings, const std::string& address, unsigned flags);
    [[nodiscard]] bool StartHop(const std::string& address);
    [[nodiscard]] bool Pump(const std::function<bool()>& isDone);
    void Fail(std::string message);
    void Emit(StatusEventCode status, std::string information = {}) const noexcept;
    void EmitRequestComplete(bool ok) const noexcept;
    void RemoveFromMulti() noexcept;

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int OnDebug(CURL*, curl_infotype type, char*, std::size_t, void* self);
    static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int OnCloseSocket(void* self, curl_socket_t socket);
    static int OnPrerequest(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);

    StatusCallback m_statusCallback;
    std::stop_token m_stopToken;
    std::chrono::milliseconds m_receiveTimeout;
    int m_maxRedirects;

    MultiHandle m_multi;
    EasyHandle m_easy;
    HeaderList m_headers;
    bool m_attached = false;
    // Wakes the transfer's wait from the thread that requests a stop.
    struct Waker
    {
        CURLM* multi;
        void operator()() const noexcept { curl_multi_wakeup(multi); }
    };
    std::optional<std::stop_callback<Waker>> m_stopWaker;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};

    // State of the current hop (one request of a redirect chain).
    unsigned m_statusCode = 0;
    std::string m_rawHeaders;
    std::string m_finalAddress;
    std::optional<std::string> m_redirectTo;
    bool m_headersDone = false;
    bool m_socketOpened = false;
    std::vector<std::string> m_visited;

    // Body bytes received and not yet read.
    std::string m_pending;
    std::size_t m_pendingOffset = 0;
    bool m_paused = false;

    bool m_finished = false;
    bool m_failed = false;
    bool m_connected = false;
    Clock::time_point m_lastActivity;
    std::string m_errorText;
};

} // namespace quorvane::net
