#pragma once

#include "net/CurlHandles.h"
#include "net/Transfer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quorvane {

struct RequestOptions;

// One HTTP request in flight: its final response's status and headers, and its body read in
// pieces. Closing before the body has been read aborts the transfer, so a probe never downloads it.
// Belongs to the thread that opened it.
class Response
{
public:
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;
    ~Response();

    // Copies up to `size` bytes of the body into `buffer`: the count, 0 at the end of the body, or -1
    // when the transfer failed (see ErrorText).
    [[nodiscard]] long Read(char* buffer, std::size_t size);

    // The final status code after redirects; 0 when none was received.
    [[nodiscard]] unsigned StatusCode() const { return m_transfer.StatusCode(); }
    // The final response's header lines as received, status line first, each ended by CR LF.
    [[nodiscard]] const std::string& RawHeaders() const { return m_transfer.RawHeaders(); }
    // The value of the first header of that name (any letter case), without surrounding blanks.
    [[nodiscard]] std::optional<std::string> HeaderValue(const std::string& name) const
    {
        return m_transfer.HeaderValue(name);
    }
    [[nodiscard]] std::optional<std::uint64_t> ContentLength() const { return m_transfer.ContentLength(); }
    // The address of the final response, after redirects.
    [[nodiscard]] const std::string& FinalAddress() const { return m_transfer.FinalAddress(); }
    [[nodiscard]] const std::string& ErrorText() const { return m_transfer.ErrorText(); }

    // Ends the transfer and releases its handles. Harmless when closed already.
    void Close() noexcept;

private:
    friend class Session;

    Response(const RequestOptions& options, Transfer::StatusCallback callback, std::stop_token stopToken);
    [[nodiscard]] bool Start(const std::string& address);
    // Drives the transfer until `isDone` holds, it ends, or it fails.
    [[nodiscard]] bool Pump(const std::function<bool()>& isDone);

    // Wakes the transfer's wait from the thread that requests a stop.
    struct Waker
    {
        CURLM* multi;
        void operator()() const noexcept { curl_multi_wakeup(multi); }
    };

    std::stop_token m_stopToken;
    MultiHandle m_multi;
    Transfer m_transfer;
    std::optional<std::stop_callback<Waker>> m_stopWaker;
};

} // namespace quorvane
