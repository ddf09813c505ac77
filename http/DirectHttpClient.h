#pragma once

#include "net/CurlHandles.h"
#include "net/Version.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>

namespace quorvane {

// A plain HTTP client: GET or form POST of one address at a time on a libcurl handle of its own,
// the whole body kept in a buffer the client owns, and the status read from the raw header lines.
// No proxy, no redirects followed, no status text. Used by one owner on one thread; not copied.
class DirectHttpClient
{
public:
    static constexpr const char* kDefaultAgent = kDirectClientAgent;
    // lastErrorCode after a Request without an address.
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFF;

    DirectHttpClient();
    ~DirectHttpClient() = default;
    DirectHttpClient(const DirectHttpClient&) = delete;
    DirectHttpClient& operator=(const DirectHttpClient&) = delete;

    // The agent name for the requests that follow; an empty name sends no User-Agent header.
    void SetAgent(std::string newAgent) { agent = std::move(newAgent); }

    // POSTs the body as form data (post true) or GETs the address, and returns the whole body
    // (responseBuffer, NUL-terminated after its last byte), or null when no complete response
    // arrived; then responseBuffer keeps the body before. A bodyLength of -1 sends the body up to
    // its first NUL; a null body is empty.
    [[nodiscard]] const char*
    Request(const char* address, bool post, const char* body = nullptr, std::int32_t bodyLength = -1);
    // Sends a GET; true when a complete response of any status arrived, its body now in
    // responseBuffer and its header lines in headerBlock.
    [[nodiscard]] bool OpenGet(const char* address);
    // Sends a form POST with Accept "*/*"; true as for OpenGet. An address without a host, or with a
    // scheme other than http or https, fails before anything is sent.
    [[nodiscard]] bool OpenPost(const char* address, const char* body, std::int32_t bodyLength);

    // The first three digits in a row in the first header line that contains "http" (any case);
    // 0 when there is none.
    [[nodiscard]] int GetStatusCode() const;
    // The start of the first line of headerBlock that contains `token` (ASCII case ignored), or null.
    [[nodiscard]] const char* FindHeaderEntry(const char* token) const;

    // The body of the last complete response: every byte the server sent, NUL bytes included.
    std::string responseBuffer;
    // The last response's header lines, status line first, each ended by a NUL, then an empty
    // line (a second NUL). Empty after a request that failed.
    std::string headerBlock;
    // The last complete response's Content-Type, empty when it named none.
    std::string contentType;
    // The libcurl error code (CURLcode) of the last failed request, kNoAddress after a Request
    // without address; 0 until a request fails.
    std::uint32_t lastErrorCode = 0;
    // The user-facing message of that failure.
    std::string lastErrorText;
    std::string agent = kDefaultAgent;
    std::chrono::milliseconds connectTimeout{30'000};
    // A request that receives nothing for this long once connected fails.
    std::chrono::milliseconds receiveTimeout{30'000};
    // A larger body fails the request: a hostile server must not exhaust memory.
    std::size_t maxBodySize = std::size_t{256} << 20;
    // Stops a running request within about a second.
    std::stop_token stopToken;

private:
    using Clock = std::chrono::steady_clock;

    [[nodiscard]] bool Exchange(const char* address, const char* body, std::int32_t bodyLength, bool post);
    [[nodiscard]] bool Fail(std::uint32_t code, const char* detail = nullptr);

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);
    static int OnPrerequest(void* self, char*, char*, int, int);

    // One handle for the client's life, so that requests to one server share its connection.
    EasyHandle easy;
    HeaderList requestHeaders;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // State of the request in flight.
    std::string received;
    bool headersDone = false;
    // CURLcode that a callback decided the transfer ends with, or CURLE_OK.
    CURLcode callbackFailure = CURLE_OK;
    bool connected = false;
    Clock::time_point lastActivity;
    curl_off_t lastDownloaded = 0;
    curl_off_t lastUploaded = 0;
};

// The position of the first occurrence of `token` in `text`, ASCII letter case ignored, or null
// (also when either is null). An empty token is found at the start.
[[nodiscard]] const char* SearchNoCase(const char* text, const char* token);

} // namespace quorvane
