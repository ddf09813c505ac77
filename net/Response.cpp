#include "net/Response.h"

#include "res/Version.h"

#include "net/FailureMessage.h"
#include "net/Session.h"
#include "net/Url.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace quorvane::net {

namespace {

// Body bytes buffered ahead of the reader before the transfer is paused.
constexpr std::size_t kMaxPending = 1u << 20;
// Longest wait for socket activity before stop requests and time-outs are looked at again.
constexpr int kPollMilliseconds = 50;

unsigned ParseStatusCode(std::string_view statusLine)
{
    const auto blank = statusLine.find(' ');
    if (blank == std::string_view::npos) {
        return 0;
    }
    const std::string_view rest = statusLine.substr(blank + 1);
    unsigned code = 0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + std::min<std::size_t>(rest.size(), 3), code);
    return error == std::errc() && end == rest.data() + 3 ? code : 0;
}

bool IsFollowedRedirect(unsigned code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view TrimBlanks(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string AddressText(const curl_sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (address->family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    }
    return text;
}

} // namespace

Response::Response(const SessionSettings& settings, StatusCallback callback, std::stop_token stopToken)
    : m_statusCallback(std::move(callback))
    , m_stopToken(std::move(stopToken))
    , m_receiveTimeout(settings.receiveTimeout)
    , m_maxRedirects(settings.maxRedirects)
{}

Response::~Response()
{
    Close();
}

bool Response::Start(const SessionSettings& settings, const std::string& address, unsigned flags)
{
    m_multi.reset(curl_multi_init());
    m_easy.reset(curl_easy_init());
    if (!m_multi || !m_easy) {
        Fail(FailureMessage(CURLE_OUT_OF_MEMORY, nullptr));
        return false;
    }
    Emit(StatusEventCode::HandleCreated);

    CURL* easy = m_easy.get();
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(
        easy, CURLOPT_USERAGENT, settings.agent.empty() ? kDefaultUserAgent : settings.agent.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (!settings.proxy.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXY, settings.proxy.c_str());
    }
    if ((flags & kOpenReload) != 0) {
        curl_slist* list = curl_slist_append(nullptr, "Cache-Control: no-cache");
        m_headers.reset(list);
        if (list != nullptr) {
            list = curl_slist_append(list, "Pragma: no-cache");
        }
        if (list == nullptr) {
            Fail(FailureMessage(CURLE_OUT_OF_MEMORY, nullptr));
            return false;
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers.get());
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Response::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Response::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Response::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // Verbose output goes only to our debug callback, which tells when the request has been sent.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Response::OnDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Response::OnOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Response::OnCloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Response::OnPrerequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);

    if (m_stopToken.stop_possible()) {
        m_stopWaker.emplace(m_stopToken, Waker{m_multi.get()});
    }

    std::string current = address;
    for (int redirects = 0;; ++redirects) {
        if (!StartHop(current)) {
            EmitRequestComplete(false);
            return false;
        }
        if (!Pump([this] { return m_headersDone || m_redirectTo.has_value(); })) {
            EmitRequestComplete(false);
            return false;
        }
        if (!m_redirectTo) {
            if (!m_headersDone) {
                Fail(FailureMessage(CURLE_GOT_NOTHING, nullptr));
                EmitRequestComplete(false);
                return false;
            }
            EmitRequestComplete(true);
            return true;
        }
        m_visited.push_back(current);
        const std::string next = *m_redirectTo;
        if (std::find(m_visited.begin(), m_visited.end(), next) != m_visited.end()) {
            Fail("The request was redirected in a loop: " + next + " redirects back to an earlier address");
            EmitRequestComplete(false);
            return false;
        }
        if (redirects >= m_maxRedirects) {
            Fail("The request was redirected more than " + std::to_string(m_maxRedirects) + " times");
            EmitRequestComplete(false);
            return false;
        }
        RemoveFromMulti();
        current = next;
    }
}

bool Response::StartHop(const std::string& address)
{
    m_statusCode = 0;
    m_rawHeaders.clear();
    m_redirectTo.reset();
    m_headersDone = false;
    m_socketOpened = false;
    m_connected = false;
    m_finished = false;
    m_failed = false;
    m_finalAddress = address;
    m_lastActivity = Clock::now();

    if (curl_easy_setopt(m_easy.get(), CURLOPT_URL, address.c_str()) != CURLE_OK) {
        Fail(FailureMessage(CURLE_URL_MALFORMAT, nullptr));
        return false;
    }
    const std::string host = HostOf(address);
    Emit(StatusEventCode::ResolvingName, host.empty() ? address : host);
    if (curl_multi_add_handle(m_multi.get(), m_easy.get()) != CURLM_OK) {
        Fail(FailureMessage(CURLE_OUT_OF_MEMORY, nullptr));
        return false;
    }
    m_attached = true;
    return true;
}

bool Response::Pump(const std::function<bool()>& isDone)
{
    for (;;) {
        if (isDone()) {
            return true;
        }
        if (m_failed) {
            return false;
        }
        if (m_finished) {
            return true;
        }
        if (m_stopToken.stop_requested()) {
            Fail(kCanceledMessage);
            return false;
        }
        if (m_connected && Clock::now() - m_lastActivity > m_receiveTimeout) {
            Fail(kTimedOutMessage);
            return false;
        }
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(m_multi.get(), &running); code != CURLM_OK) {
            Fail(curl_multi_strerror(code));
            return false;
        }
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(m_multi.get(), &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            m_finished = true;
            if (message->data.result != CURLE_OK) {
                Fail(m_stopToken.stop_requested() ? std::string(kCanceledMessage)
                                                  : FailureMessage(message->data.result, m_errorBuffer));
            }
        }
        if (isDone() || m_failed || m_finished) {
            continue;
        }
        if (const CURLMcode code = curl_multi_poll(m_multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
            code != CURLM_OK) {
            Fail(curl_multi_strerror(code));
            return false;
        }
    }
}

long Response::Read(char* buffer, std::size_t size)
{
    if (!m_easy) {
        return m_failed ? -1 : 0;
    }
    const auto hasData = [this] { return m_pendingOffset < m_pending.size(); };
    if (!hasData()) {
        m_pending.clear();
        m_pendingOffset = 0;
        if (m_paused) {
            m_paused = false;
            curl_easy_pause(m_easy.get(), CURLPAUSE_CONT);
        }
        if (!m_finished && !m_failed) {
            (void)Pump(hasData);
        }
    }
    if (hasData()) {
        const std::size_t count = std::min(size, m_pending.size() - m_pendingOffset);
        std::copy_n(m_pending.data() + m_pendingOffset, count, buffer);
        m_pendingOffset += count;
        return static_cast<long>(count);
    }
    return m_failed ? -1 : 0;
}

std::optional<std::string> Response::HeaderValue(std::string_view name) const
{
    std::string_view rest = m_rawHeaders;
    bool statusLine = true;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (std::exchange(statusLine, false)) {
            continue;
        }
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && EqualsNoCase(TrimBlanks(line.substr(0, colon)), name)) {
            return std::string(TrimBlanks(line.substr(colon + 1)));
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> Response::ContentLength() const
{
    const auto value = HeaderValue("Content-Length");
    if (!value) {
        return std::nullopt;
    }
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), length);
    if (error != std::errc() || end != value->data() + value->size()) {
        return std::nullopt;
    }
    return length;
}

void Response::Close() noexcept
{
    m_stopWaker.reset();
    RemoveFromMulti();
    m_multi.reset();
    const bool hadHandle = m_easy != nullptr;
    m_easy.reset();
    m_headers.reset();
    if (hadHandle) {
        Emit(StatusEventCode::HandleClosing);
    }
}

void Response::RemoveFromMulti() noexcept
{
    if (m_attached) {
        curl_multi_remove_handle(m_multi.get(), m_easy.get());
        m_attached = false;
    }
}

void Response::Fail(std::string message)
{
    if (!m_failed) {
        m_failed = true;
        m_errorText = std::move(message);
    }
}

void Response::Emit(StatusEventCode status, std::string information) const noexcept
{
    if (!m_statusCallback) {
        return;
    }
    try {
        m_statusCallback(StatusEvent{status, std::move(information)});
    } catch (...) {
        // A failing observer must not unwind through libcurl.
    }
}

void Response::EmitRequestComplete(bool ok) const noexcept
{
    RequestResult result{ok ? 1u : 0u, ok ? 0u : 1u};
    try {
        Emit(StatusEventCode::RequestComplete,
             std::string(reinterpret_cast<const char*>(&result), sizeof result));
    } catch (...) {
    }
}

std::size_t Response::OnHeader(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& response = *static_cast<Response*>(self);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    response.m_lastActivity = Clock::now();
    if (line.starts_with("HTTP/")) {
        response.m_rawHeaders.clear();
        response.m_statusCode = ParseStatusCode(line);
        response.m_redirectTo.reset();
        response.m_headersDone = false;
        response.Emit(StatusEventCode::ReceivingResponse);
    }
    response.m_rawHeaders.append(line);
    if (line != "\r\n" && line != "\n") {
        return length;
    }
    response.Emit(StatusEventCode::ResponseReceived);
    if (response.m_statusCode >= 100 && response.m_statusCode < 200) {
        return length;
    }
    if (IsFollowedRedirect(response.m_statusCode)) {
        if (const auto location = response.HeaderValue("Location"); location && !location->empty()) {
            if (auto target = ResolveReference(response.m_finalAddress, *location)) {
                response.m_redirectTo = std::move(*target);
                return length;
            }
        }
    }
    response.m_headersDone = true;
    char* effective = nullptr;
    if (curl_easy_getinfo(response.m_easy.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
        effective != nullptr) {
        response.m_finalAddress = effective;
    }
    return length;
}

std::size_t Response::OnWrite(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& response = *static_cast<Response*>(self);
    const std::size_t length = size * count;
    response.m_lastActivity = Clock::now();
    if (response.m_redirectTo) {
        return length; // the body of a redirect is never read
    }
    if (response.m_pending.size() - response.m_pendingOffset >= kMaxPending) {
        response.m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    response.m_pending.append(data, length);
    return length;
}

int Response::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Response*>(self)->m_stopToken.stop_requested() ? 1 : 0;
}

int Response::OnDebug(CURL*, curl_infotype type, char*, std::size_t, void* self)
{
    if (type == CURLINFO_HEADER_OUT) {
        static_cast<Response*>(self)->Emit(StatusEventCode::RequestSent);
    }
    return 0;
}

curl_socket_t Response::OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address)
{
    auto& response = *static_cast<Response*>(self);
    if (purpose == CURLSOCKTYPE_IPCXN) {
        const std::string text = AddressText(address);
        response.Emit(StatusEventCode::NameResolved, text);
        response.Emit(StatusEventCode::ConnectingToServer, text);
        response.m_socketOpened = true;
    }
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

int Response::OnCloseSocket(void* self, curl_socket_t socket)
{
    const auto& response = *static_cast<Response*>(self);
    response.Emit(StatusEventCode::ClosingConnection);
    const int result = ::close(socket);
    response.Emit(StatusEventCode::ConnectionClosed);
    return result;
}

int Response::OnPrerequest(void* self, char* primaryIp, char*, int, int)
{
    auto& response = *static_cast<Response*>(self);
    if (std::exchange(response.m_socketOpened, false)) {
        response.Emit(StatusEventCode::ConnectedToServer, primaryIp != nullptr ? primaryIp : "");
    }
    response.m_connected = true;
    response.m_lastActivity = Clock::now();
    response.Emit(StatusEventCode::SendingRequest);
    return CURL_PREREQFUNC_OK;
}

} // namespace quorvane::net
