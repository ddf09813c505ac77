/*
 * Runs one GET or form POST at a time on a single libcurl easy handle whose options are reset and
 * set again for each request. Request, OpenGet and OpenPost all end in Exchange, which checks the
 * address and body, installs the callbacks and performs the transfer. While it runs, OnHeader
 * collects header lines into headerBlock, OnWrite grows received up to maxBodySize, and OnProgress
 * and OnPrerequest watch for a stop and for idleness; a callback that aborts records its reason in
 * callbackFailure. Only a complete response replaces responseBuffer, and every failure goes
 * through Fail.
 */
#include "http/DirectHttpClient.h"

#include "net/AsciiCase.h"
#include "net/FailureMessage.h"
#include "net/StatusLine.h"
#include "net/Trim.h"
#include "net/Url.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

namespace quorvane {

DirectHttpClient::DirectHttpClient()
    : easy(curl_easy_init())
{}

// The returned pointer is responseBuffer's storage, so the next successful request invalidates it.
const char*
DirectHttpClient::Request(const char* address, bool post, const char* body, std::int32_t bodyLength)
{
    // Handled before Exchange so that a missing address reports kNoAddress; GetStatusCode then
    // gives 0, as the block is empty.
    if (address == nullptr) {
        headerBlock.clear();
        lastErrorCode = kNoAddress;
        lastErrorText = "No address was given";
        return nullptr;
    }
    if (!(post ? OpenPost(address, body, bodyLength) : OpenGet(address))) {
        return nullptr;
    }
    return responseBuffer.c_str();
}

bool DirectHttpClient::OpenGet(const char* address)
{
    return Exchange(address, nullptr, 0, false);
}

bool DirectHttpClient::OpenPost(const char* address, const char* body, std::int32_t bodyLength)
{
    return Exchange(address, body, bodyLength, true);
}

bool DirectHttpClient::Exchange(const char* address, const char* body, std::int32_t bodyLength, bool post)
{
    // The callbacks read and update this state, so none of it may carry over; a stale headersDone,
    // for one, would let a response without headers pass.
    headerBlock.clear();
    received.clear();
    headersDone = false;
    callbackFailure = CURLE_OK;
    connected = false;
    lastDownloaded = 0;
    lastUploaded = 0;

    if (!easy) {
        return Fail(CURLE_FAILED_INIT);
    }
    if (stopToken.stop_requested()) {
        return Fail(CURLE_ABORTED_BY_CALLBACK);
    }

    // The address must split into scheme, host and path before anything is sent; TLS then follows
    // the scheme, whatever the port.
    const UrlHandle url(curl_url());
    if (!url) {
        return Fail(CURLE_OUT_OF_MEMORY);
    }
    if (address == nullptr || curl_url_set(url.get(), CURLUPART_URL, address, 0) != CURLUE_OK ||
        UrlPart(url.get(), CURLUPART_HOST).value_or(std::string()).empty()) {
        return Fail(CURLE_URL_MALFORMAT);
    }
    const std::optional<std::string> scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    // A missing scheme is nullopt, equal to neither string, so it fails here too.
    if (scheme != "http" && scheme != "https") {
        return Fail(CURLE_UNSUPPORTED_PROTOCOL);
    }
    const std::string target = UrlPart(url.get(), CURLUPART_URL).value_or(std::string());
    if (target.empty()) {
        return Fail(CURLE_URL_MALFORMAT);
    }

    std::size_t length = 0;
    if (post) {
        // A length of -1 takes strlen, so bytes after a first NUL are dropped, while an explicit
        // length sends NUL bytes too. A null body with length 0 sends an empty one; a null body
        // with length 5, or a length of -2, is refused.
        if (bodyLength < -1 || (body == nullptr && bodyLength > 0)) {
            return Fail(CURLE_BAD_FUNCTION_ARGUMENT);
        }
        if (body == nullptr) {
            body = "";
        }
        length = bodyLength == -1 ? std::strlen(body) : static_cast<std::size_t>(bodyLength);
    }

    CURL* handle = easy.get();
    // A fresh set of options for every request: nothing of the one before (its method, body or
    // headers) carries over, while the connection to the server may be reused.
    curl_easy_reset(handle);
    requestHeaders.reset();
    // Cleared so that a failure libcurl gives no detail for does not show the previous request's
    // text.
    errorBuffer[0] = '\0';
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_URL, target.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A direct connection: no proxy, not even one named by the environment.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    // Clamped so that a maxBodySize beyond curl_off_t's range cannot wrap negative; OnWrite
    // applies the same limit to bodies of unannounced length.
    curl_easy_setopt(handle,
                     CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::size_t>(
                         maxBodySize, static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max()))));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &DirectHttpClient::OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &DirectHttpClient::OnWrite);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &DirectHttpClient::OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    // Called once the connection stands, just before the request goes out; from then on the idle
    // limit applies.
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &DirectHttpClient::OnPrerequest);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, this);
    if (post) {
        // "Expect:" keeps libcurl from waiting for a 100 Continue that many servers never send.
        for (const char* header :
             {"Content-Type: application/x-www-form-urlencoded", "Accept: */*", "Expect:"}) {
            // Appending to a list extends it in place; only the first entry needs an owner.
            curl_slist* list = curl_slist_append(requestHeaders.get(), header);
            if (list == nullptr) {
                return Fail(CURLE_OUT_OF_MEMORY);
            }
            if (!requestHeaders) {
                requestHeaders.reset(list);
            }
        }
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, requestHeaders.get());
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // An explicit size, so libcurl sends exactly length bytes rather than measuring body
        // itself.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body);
    }

    lastActivity = Clock::now();
    CURLcode code = curl_easy_perform(handle);
    // A callback that returned 0 or 1 makes libcurl report a generic write error or abort;
    // callbackFailure holds the real reason, such as CURLE_FILESIZE_EXCEEDED, so Fail picks the
    // size message.
    if (code != CURLE_OK && callbackFailure != CURLE_OK) {
        code = callbackFailure;
    }
    // A transfer that ended without the blank line closing the headers is no response.
    if (code == CURLE_OK && !headersDone) {
        code = CURLE_GOT_NOTHING;
    }
    if (code != CURLE_OK) {
        // A body cut short is not the page: the request fails and the previous body stays.
        headerBlock.clear();
        received = std::string();
        return Fail(code, errorBuffer);
    }
    // Only a success sets contentType; after a failure it keeps the previous response's value,
    // like responseBuffer.
    char* type = nullptr;
    contentType = curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr
                      ? std::string(type)
                      : std::string();
    // Assigning a fresh string, not clearing, also frees the old body's memory instead of keeping
    // its capacity.
    responseBuffer.swap(received);
    received = std::string();
    return true;
}

bool DirectHttpClient::Fail(std::uint32_t code, const char* detail)
{
    lastErrorCode = code;
    const auto curlCode = static_cast<CURLcode>(code);
    // With the default limit of 256 << 20 this reads "larger than 268435456 bytes".
    if (curlCode == CURLE_FILESIZE_EXCEEDED) {
        lastErrorText = "The response is larger than " + std::to_string(maxBodySize) + " bytes";
    } else {
        lastErrorText = FailureMessage(curlCode, detail);
    }
    return false;
}

int DirectHttpClient::GetStatusCode() const
{
    const char* line = FindHeaderEntry("http");
    return line == nullptr ? 0 : static_cast<int>(FindStatusCode(line));
}

const char* DirectHttpClient::FindHeaderEntry(const char* token) const
{
    // Every line ends with a NUL inside the block, the last one at worst with the string's own.
    const char* block = headerBlock.c_str();
    // Walks NUL-ended lines: for "HTTP/1.1 200 OK\0Date: x\0\0" it tests the status line, then the
    // Date line, and stops at the empty one.
    for (std::size_t position = 0; position < headerBlock.size();) {
        const char* line = block + position;
        const std::size_t length = std::strlen(line);
        if (length == 0) {
            return nullptr;
        }
        if (SearchNoCase(line, token) != nullptr) {
            return line;
        }
        position += length + 1;
    }
    return nullptr;
}

std::size_t DirectHttpClient::OnHeader(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& client = *static_cast<DirectHttpClient*>(self);
    // libcurl hands over one header line per call with its line ending; returning anything other
    // than length aborts the transfer.
    const std::size_t length = size * count;
    client.lastActivity = Clock::now();
    const std::string_view line =
        TrimEndIf(std::string_view(data, length), [](char byte) { return byte == '\n' || byte == '\r'; });
    // Each response (an interim 1xx one too) starts a new block; trailers after the final block
    // are not header lines of it.
    if (StartsWithNoCase(line, "HTTP/")) {
        client.headerBlock.clear();
        client.headersDone = false;
    }
    if (client.headersDone) {
        return length;
    }
    try {
        // The blank line ends the block with its second NUL; lines after it are skipped above.
        if (line.empty()) {
            client.headerBlock.push_back('\0');
            client.headersDone = true;
            return length;
        }
        const std::size_t start = client.headerBlock.size();
        client.headerBlock.append(line);
        // A NUL inside a line would end it, or the block, early.
        std::replace(client.headerBlock.begin() + static_cast<std::ptrdiff_t>(start),
                     client.headerBlock.end(),
                     '\0',
                     ' ');
        client.headerBlock.push_back('\0');
    } catch (const std::bad_alloc&) {
        client.callbackFailure = CURLE_OUT_OF_MEMORY;
        return 0;
    }
    return length;
}

std::size_t DirectHttpClient::OnWrite(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& client = *static_cast<DirectHttpClient*>(self);
    const std::size_t length = size * count;
    client.lastActivity = Clock::now();
    // Room left without underflow: with a limit of 100 and 90 bytes held, a chunk of 20 fails, as
    // only 10 fit; once received is at the limit the room is 0.
    if (length > client.maxBodySize - std::min(client.maxBodySize, client.received.size())) {
        client.callbackFailure = CURLE_FILESIZE_EXCEEDED;
        return 0;
    }
    try {
        client.received.append(data, length);
    } catch (const std::bad_alloc&) {
        client.callbackFailure = CURLE_OUT_OF_MEMORY;
        return 0;
    }
    return length;
}

int DirectHttpClient::OnProgress(
    void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto& client = *static_cast<DirectHttpClient*>(self);
    if (client.stopToken.stop_requested()) {
        client.callbackFailure = CURLE_ABORTED_BY_CALLBACK;
        return 1;
    }
    const Clock::time_point now = Clock::now();
    // Idleness is measured by byte counts that stop changing, since libcurl calls this regularly
    // even when nothing moves.
    if (downloaded != client.lastDownloaded || uploaded != client.lastUploaded) {
        client.lastDownloaded = downloaded;
        client.lastUploaded = uploaded;
        client.lastActivity = now;
    }
    // Only after connecting, so a slow connect is left to connectTimeout; returning 1 aborts the
    // transfer.
    if (client.connected && now - client.lastActivity > client.receiveTimeout) {
        client.callbackFailure = CURLE_OPERATION_TIMEDOUT;
        return 1;
    }
    return 0;
}

int DirectHttpClient::OnPrerequest(void* self, char*, char*, int, int)
{
    auto& client = *static_cast<DirectHttpClient*>(self);
    client.connected = true;
    client.lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

const char* SearchNoCase(const char* text, const char* token)
{
    if (text == nullptr || token == nullptr) {
        return nullptr;
    }
    const std::size_t found = FindNoCase(text, token, 0);
    return found == kNotFound ? nullptr : text + found;
}

} // namespace quorvane
