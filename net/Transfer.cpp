/*
 * Runs one GET through libcurl's multi interface, hop by hop. Begin configures an easy handle
 * once, and StartHop resets the per-hop state and attaches the handle to the owner's multi handle.
 * libcurl's callbacks (OnHeader, OnWrite, OnPrerequest and the socket hooks) record the status,
 * headers and buffered body, and feed time points to TimeLimits, MinimumRate and ResendRule. The
 * owner pumps the multi handle, passes each result to OnDone, calls FollowRedirect while a
 * redirect is pending, and drains the body with TakeBody and ResumeIfPaused. Fail keeps only the
 * first failure message, and Release must come before the multi handle is gone.
 */
#include "net/Transfer.h"

#include "net/AsciiCase.h"
#include "net/CookieJar.h"
#include "net/FailureMessage.h"
#include "net/StatusLine.h"
#include "net/Url.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace quorvane {

namespace {

// Body bytes buffered ahead of the reader before the transfer is paused.
constexpr std::size_t kMaxPending = std::size_t{1} << 20;

// Only these five codes are followed; any other 3xx, such as 300 or 304, ends the request as its
// final response.
bool IsFollowedRedirect(unsigned code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Gives the numeric text of an IPv4 or IPv6 peer address; any other family leaves the zeroed
// buffer, so the result is empty.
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

// The limits are built from m_options, the moved-in copy, and not from the moved-from parameter.
// The minimum rate is measured over idleTimeout-long stretches.
Transfer::Transfer(RequestOptions options, StatusCallback callback, std::stop_token stopToken)
    : m_options(std::move(options))
    , m_statusCallback(std::move(callback))
    , m_stopToken(std::move(stopToken))
    , m_timeLimits(m_options.connectTimeout, m_options.idleTimeout, m_options.deadline)
    , m_minimumRate(m_options.minimumRate, m_options.idleTimeout)
{}

Transfer::~Transfer()
{
    Release();
}

// With `keepBody` false the transfer is a probe: body bytes are counted for the limits but never
// buffered. A false return always comes with a failure recorded through Fail.
bool Transfer::Begin(CURLM* multi, const std::string& address, bool keepBody)
{
    m_multi = multi;
    m_keepBody = keepBody;
    m_easy.reset(curl_easy_init());
    if (!m_easy) {
        Fail(FailureMessage(CURLE_OUT_OF_MEMORY, nullptr));
        return false;
    }
    Emit(StatusEventCode::HandleCreated);

    CURL* easy = m_easy.get();
    // This keeps libcurl from using signals for its time-outs, which a program with several
    // threads cannot share.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // The scheme is checked on every hop this handle fetches, so a redirect target with another
    // scheme fails instead of being fetched.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, m_options.agent.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeLimits.ConnectLimit().count()));
    if (keepBody) {
        // An empty string makes libcurl offer every encoding it supports and decode the body
        // before OnWrite sees it.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    } else {
        // A probe never reads its body, so a compressed one must cost nothing to skip.
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    }
    if (!m_options.proxy.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXY, m_options.proxy.c_str());
    }
    if (m_options.insecure) {
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    // A malformed header line has already recorded its failure; nothing is attached to the multi
    // handle.
    if (!SetHeaders(address)) {
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Progress callbacks stay on so that OnProgress can abort a running transfer on a stop
    // request.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnPrerequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &Transfer::OnNewSocket);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
    // Cookies live in memory only: the check's jar when it has one, else this request's own, so
    // that a server that sets a cookie and redirects is followed as a browser would.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    if (m_options.cookies && m_options.cookies->Share() != nullptr) {
        curl_easy_setopt(easy, CURLOPT_SHARE, m_options.cookies->Share());
    }
    // The deadline must start before the first StartHop, so that the first hop's HopLimit is the
    // whole deadline.
    m_timeLimits.Begin(Clock::now());
    if (m_statusCallback) {
        // Verbose output goes only to our debug callback, which tells when the request has been sent.
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Transfer::OnDebug);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
        // A connection may outlive its transfer in a shared connection cache, and its socket
        // callbacks with it: only a transfer that owns its multi handle may observe sockets.
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Transfer::OnCloseSocket);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    }
    return StartHop(address);
}

// Two lists are built: m_otherHeaders holds only headersForAll, and m_siteHeaders holds
// headersForAll followed by `headers`, so a hop within the sites gets both. Every line is checked
// before either list is built, so a malformed line fails the request before it starts.
bool Transfer::SetHeaders(const std::string& firstAddress)
{
    std::vector<const std::string*> forAll;
    std::vector<const std::string*> forSite;
    for (const auto* lines : {&m_options.headersForAll, &m_options.headers}) {
        for (const std::string& line : *lines) {
            // A malformed line could split into two headers on the wire; it is a caller's mistake.
            if (!IsHeaderLine(line)) {
                Fail("The request header \"" + line + "\" is not a \"Name: value\" line");
                return false;
            }
            if (lines == &m_options.headersForAll) {
                forAll.push_back(&line);
            }
            forSite.push_back(&line);
        }
    }
    if (!BuildHeaderList(forAll, m_otherHeaders)) {
        return false;
    }
    // With no site headers, m_siteHeaders stays empty and StartHop always sends m_otherHeaders.
    if (m_options.headers.empty()) {
        return true; // every hop gets the same headers: no site to tell apart
    }
    // The sites are fixed once from the first address, so a redirect cannot widen where the site
    // headers may go.
    m_headerSites = m_options.headerSites.empty() ? HeaderSites::OriginOf(firstAddress)
                                                  : HeaderSites(m_options.headerSites);
    return BuildHeaderList(forSite, m_siteHeaders);
}

bool Transfer::BuildHeaderList(const std::vector<const std::string*>& userLines, HeaderList& list)
{
    std::vector<const char*> lines;
    const auto givenByUser = [&userLines](std::string_view name) {
        return std::any_of(userLines.begin(), userLines.end(), [name](const std::string* line) {
            return line->size() > name.size() && (*line)[name.size()] == ':' &&
                   EqualsNoCase(std::string_view(*line).substr(0, name.size()), name);
        });
    };
    if (m_options.bypassCaches) {
        for (const char* line : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
            const std::string_view text(line);
            if (!givenByUser(text.substr(0, text.find(':')))) {
                lines.push_back(line);
            }
        }
    }
    for (const std::string* line : userLines) {
        lines.push_back(line->c_str());
    }
    for (const char* line : lines) {
        // curl_slist_append returns the head of the list. On the first append the list is empty,
        // so the new node becomes the head that the list owns; later appends return the same head.
        // If an append fails, the nodes appended so far stay owned by `list`.
        curl_slist* appended = curl_slist_append(list.get(), line);
        if (appended == nullptr) {
            Fail(FailureMessage(CURLE_OUT_OF_MEMORY, nullptr));
            return false;
        }
        if (!list) {
            list.reset(appended);
        }
    }
    return true;
}

// Clears everything learned from the previous hop. It then sets libcurl's own time limit to what
// is left of the deadline: with a 30 s deadline and a hop that starts 12 s in, the limit is 18 s.
bool Transfer::StartHop(const std::string& address)
{
    m_statusCode = 0;
    m_reasonPhrase.clear();
    m_rawHeaders.clear();
    m_redirectTo.reset();
    m_headersDone = false;
    m_socketOpened = false;
    m_finished = false;
    m_finalAddress = address;
    m_timeLimits.StartHop(Clock::now());
    m_minimumRate.Restart();
    m_resendRule.StartHop();
    curl_easy_setopt(m_easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeLimits.HopLimit().count()));

    // A host of non-ASCII letters goes out in punycode; the address keeps its own letters.
    const std::string wireAddress = AsciiHostAddress(address);
    // When the host was converted, libcurl's effective URL would show the punycode form, so
    // OnHeader keeps the address with its own letters.
    m_hostConverted = wireAddress != address;
    if (curl_easy_setopt(m_easy.get(), CURLOPT_URL, wireAddress.c_str()) != CURLE_OK) {
        Fail(FailureMessage(CURLE_URL_MALFORMAT, nullptr));
        return false;
    }
    // Each hop is judged anew: a redirect to another server, or from https to http, leaves the
    // site's own headers behind.
    curl_easy_setopt(m_easy.get(),
                     CURLOPT_HTTPHEADER,
                     m_siteHeaders && m_headerSites.Contains(address) ? m_siteHeaders.get()
                                                                      : m_otherHeaders.get());
    if (m_statusCallback) {
        const std::string host = HostOf(address);
        Emit(StatusEventCode::ResolvingName, host.empty() ? address : host);
    }
    // m_attached records that the handle is attached, so that Detach removes it exactly once.
    if (curl_multi_add_handle(m_multi, m_easy.get()) != CURLM_OK) {
        Fail(FailureMessage(CURLE_OUT_OF_MEMORY, nullptr));
        return false;
    }
    m_attached = true;
    return true;
}

// m_visited holds every address a hop has left. After A redirects to B and B back to A, m_visited
// is [A, B] and the next address is A, which is a loop unless B's response set a cookie. With
// maxRedirects 10, the counter passes 0 through 9 and then reaches 10, so an eleventh redirect
// fails. Set-Cookie is read from the handle's last response, before Detach.
bool Transfer::FollowRedirect()
{
    const std::string current = m_finalAddress;
    const std::string next = m_redirectTo.value_or(std::string());
    m_visited.push_back(current);
    // Coming back to an address is a loop unless the redirect set a cookie that changes the answer.
    const bool setsCookie = HeaderValue("Set-Cookie").has_value();
    if (!setsCookie && std::find(m_visited.begin(), m_visited.end(), next) != m_visited.end()) {
        Fail("The request was redirected in a loop: " + next + " redirects back to an earlier address");
        return false;
    }
    if (m_redirects >= m_options.maxRedirects) {
        Fail("The request was redirected more than " + std::to_string(m_options.maxRedirects) + " times");
        return false;
    }
    ++m_redirects;
    // libcurl needs the handle removed from the multi handle before StartHop can add it again.
    Detach();
    return StartHop(next);
}

void Transfer::OnDone(CURLcode result)
{
    // The request is restarted only when a ResendFresh verdict stopped it; a failure already
    // recorded, for example by GiveUp, rules this out. If StartHop fails, its failure is recorded
    // and the code below marks the transfer finished.
    if (result == CURLE_ABORTED_BY_CALLBACK && !m_failed && m_resendRule.TakeFreshResend()) {
        // The request died on a reused connection and libcurl would try another pooled one: send it
        // once more, on a connection of its own.
        Detach();
        curl_easy_setopt(m_easy.get(), CURLOPT_FRESH_CONNECT, 1L);
        if (StartHop(m_finalAddress)) {
            return;
        }
    }
    m_finished = true;
    if (result == CURLE_OK) {
        return;
    }
    // A stop request is checked first, because OnProgress aborts the transfer with the same result
    // code that a fresh re-send uses.
    if (m_stopToken.stop_requested()) {
        Fail(kCanceledMessage);
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        FailInTransit(m_timeLimits.TimedOutMessage());
    } else if (result == CURLE_OUT_OF_MEMORY && m_resendRule.Sent() && !m_headersDone) {
        // libcurl refuses a header line past its limit this way, and that is far likelier than
        // memory running out.
        Fail(kHeadersTooLargeMessage);
    } else if (result == CURLE_GOT_NOTHING || result == CURLE_RECV_ERROR || result == CURLE_SEND_ERROR ||
               result == CURLE_PARTIAL_FILE) {
        FailInTransit(FailureMessage(result, m_errorBuffer));
    } else {
        Fail(FailureMessage(result, m_errorBuffer));
    }
}

// Only the first failure is kept; later calls, such as those made while a transfer is being torn
// down, leave its message unchanged.
void Transfer::Fail(std::string message)
{
    if (!m_failed) {
        m_failed = true;
        m_errorText = std::move(message);
    }
}

// The in-transit mark is set only when this is the first failure, so it always describes the
// message that is kept.
void Transfer::FailInTransit(std::string message)
{
    if (!m_failed) {
        m_failedInTransit = true;
        Fail(std::move(message));
    }
}

// The order of checks sets which message wins: a stop request, then the deadline or idle limit,
// then the minimum rate. MinimumRate::Check also starts the next stretch when the current one
// brought enough bytes, so it runs only when no time limit has struck.
bool Transfer::CheckLiveness()
{
    if (m_stopToken.stop_requested()) {
        Fail(kCanceledMessage);
        return false;
    }
    const auto now = Clock::now();
    std::optional<std::string> overrun = m_timeLimits.Overrun(now);
    if (!overrun) {
        overrun = m_minimumRate.Check(now);
    }
    if (overrun) {
        FailInTransit(std::move(*overrun));
        return false;
    }
    return true;
}

void Transfer::Detach() noexcept
{
    if (m_attached) {
        curl_multi_remove_handle(m_multi, m_easy.get());
        m_attached = false;
    }
}

// The header lists are freed only after the easy handle, which points at one of them through
// CURLOPT_HTTPHEADER. HandleClosing is emitted once, because m_easy is empty after the first call.
void Transfer::Release() noexcept
{
    Detach();
    if (m_easy) {
        m_easy.reset();
        m_siteHeaders.reset();
        m_otherHeaders.reset();
        Emit(StatusEventCode::HandleClosing);
    }
}

std::optional<std::string> Transfer::HeaderValue(const std::string& name) const
{
    curl_header* header = nullptr;
    // Index 0 with request -1 asks libcurl for the first header of that name in the handle's last
    // response, leaving trailers out.
    if (!m_easy || curl_easy_header(m_easy.get(), name.c_str(), 0, CURLH_HEADER, -1, &header) != CURLHE_OK) {
        return std::nullopt;
    }
    return std::string(header->value);
}

std::optional<std::uint64_t> Transfer::ContentLength() const
{
    curl_off_t length = -1;
    // libcurl reports -1 when the length is unknown, as with a chunked body; that case reads as no
    // value.
    if (!m_easy || curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(length);
}

std::optional<std::chrono::seconds> Transfer::RetryAfter() const
{
    // libcurl reads both forms of the value; a response without the header reads as 0, like "0".
    curl_off_t seconds = 0;
    // The Retry-After header is looked up first, so a missing header gives no value instead of 0.
    // A negative number of seconds is clamped to 0.
    if (!HeaderValue("Retry-After") ||
        curl_easy_getinfo(m_easy.get(), CURLINFO_RETRY_AFTER, &seconds) != CURLE_OK) {
        return std::nullopt;
    }
    return std::chrono::seconds(std::max<curl_off_t>(seconds, 0));
}

// Copies from the read offset onward. Once everything is taken, the buffer is cleared, so it does
// not keep bytes that were already read.
std::size_t Transfer::TakeBody(char* buffer, std::size_t size)
{
    const std::size_t count = std::min(size, m_pending.size() - m_pendingOffset);
    std::copy_n(m_pending.data() + m_pendingOffset, count, buffer);
    m_pendingOffset += count;
    if (m_pendingOffset == m_pending.size()) {
        m_pending.clear();
        m_pendingOffset = 0;
    }
    return count;
}

// Appends at most `limit` of the waiting bytes and drops the rest. For example, with 10 bytes
// waiting and a limit of 4, it appends 4, drops 6 and returns false.
bool Transfer::MoveBodyTo(std::string& out, std::size_t limit)
{
    const std::string_view waiting = std::string_view(m_pending).substr(m_pendingOffset);
    out.append(waiting.substr(0, limit));
    const bool whole = waiting.size() <= limit;
    m_pending.clear();
    m_pendingOffset = 0;
    return whole;
}

void Transfer::ResumeIfPaused()
{
    // The transfer resumes only once the buffer is fully drained; a paused transfer with bytes
    // still waiting stays paused until the reader takes them.
    if (m_paused && !HasBody() && m_easy) {
        m_paused = false;
        curl_easy_pause(m_easy.get(), CURLPAUSE_CONT);
    }
}

void Transfer::Emit(StatusEventCode status, std::string information) const noexcept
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

void Transfer::EmitRequestComplete(bool ok) const noexcept
{
    // A success is sent as {1, 0} and a failure as {0, 1}: the struct's 8 bytes in the machine's
    // own byte order.
    const RequestResult result{ok ? 1u : 0u, ok ? 0u : 1u};
    try {
        Emit(StatusEventCode::RequestComplete,
             std::string(reinterpret_cast<const char*>(&result), sizeof result));
    } catch (...) {
    }
}

// libcurl calls this once for each header line, including the blank line that ends each block.
// Each status line starts a new block, so the headers of interim and redirect responses drop out
// of m_rawHeaders. Returning anything but `length` makes libcurl abort the transfer.
std::size_t Transfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    transfer.m_timeLimits.Heard(Clock::now());
    if (line.starts_with("HTTP/")) {
        transfer.m_rawHeaders.clear();
        transfer.m_statusCode = ParseStatusCode(line);
        transfer.m_reasonPhrase = ParseReasonPhrase(line);
        transfer.m_redirectTo.reset();
        transfer.m_headersDone = false;
        transfer.Emit(StatusEventCode::ReceivingResponse);
    }
    transfer.m_rawHeaders.append(line);
    // Until the blank line arrives, the block is incomplete and nothing about the response is
    // decided.
    if (line != "\r\n" && line != "\n") {
        return length;
    }
    transfer.Emit(StatusEventCode::ResponseReceived);
    if (transfer.m_statusCode >= 100 && transfer.m_statusCode < 200) {
        return length; // an interim response; the real one follows
    }
    // A redirect code without a Location header is treated as the final response.
    if (IsFollowedRedirect(transfer.m_statusCode) && transfer.HeaderValue("Location")) {
        transfer.TakeRedirectTarget();
        // A redirect to nowhere is no answer; ending here keeps its body from being read.
        return transfer.m_failed ? 0 : length;
    }
    // Setting this flag ends Response::Start's pumping, so the caller gets the response before any
    // body is read.
    transfer.m_headersDone = true;
    char* effective = nullptr;
    if (!transfer.m_hostConverted &&
        curl_easy_getinfo(transfer.m_easy.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
        effective != nullptr) {
        transfer.m_finalAddress = effective;
    }
    return length;
}

// The Location value is resolved against the current hop's address. An empty or unusable target
// fails the request, and the message quotes at most 200 bytes of what the server sent.
void Transfer::TakeRedirectTarget()
{
    const std::string location = HeaderValue("Location").value_or(std::string());
    std::optional<std::string> target =
        location.empty() ? std::nullopt : ResolveReference(m_finalAddress, location);
    if (target && IsWebAddress(*target)) {
        m_redirectTo = std::move(*target);
        return;
    }
    // The message shows what the server sent, within reason: reports escape what it holds.
    constexpr std::size_t kShownLocation = 200;
    std::string message = "The server redirected to an address that is not valid";
    if (!location.empty()) {
        message += ": " + location.substr(0, kShownLocation) + (location.size() > kShownLocation ? "…" : "");
    }
    Fail(std::move(message));
}

// Every body byte resets the idle limit and counts toward the minimum rate, even bytes that are
// then discarded. Once 1 MiB is waiting, CURL_WRITEFUNC_PAUSE makes libcurl hold this chunk and
// deliver it again after resumption, which is why it is not appended here.
std::size_t Transfer::OnWrite(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    const auto now = Clock::now();
    transfer.m_timeLimits.Heard(now);
    transfer.m_minimumRate.Received(now, length);
    if (transfer.m_redirectTo || !transfer.m_keepBody) {
        return length; // the body of a redirect, or of a probe, is never kept
    }
    if (transfer.m_pending.size() - transfer.m_pendingOffset >= kMaxPending) {
        transfer.m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    transfer.m_pending.append(data, length);
    return length;
}

int Transfer::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which OnDone reports
    // as a cancellation.
    return static_cast<Transfer*>(self)->m_stopToken.stop_requested() ? 1 : 0;
}

int Transfer::OnDebug(CURL*, curl_infotype type, char*, std::size_t, void* self)
{
    // Outgoing header data means the request's headers have gone out on the wire.
    if (type == CURLINFO_HEADER_OUT) {
        static_cast<Transfer*>(self)->Emit(StatusEventCode::RequestSent);
    }
    return 0;
}

curl_socket_t Transfer::OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address)
{
    auto& transfer = *static_cast<Transfer*>(self);
    // Only the socket for the main connection counts. m_socketOpened makes OnPrerequest emit
    // ConnectedToServer for a new connection but not for a reused one.
    if (purpose == CURLSOCKTYPE_IPCXN) {
        const std::string text = AddressText(address);
        transfer.Emit(StatusEventCode::NameResolved, text);
        transfer.Emit(StatusEventCode::ConnectingToServer, text);
        transfer.m_socketOpened = true;
    }
    // SOCK_CLOEXEC keeps the socket from being inherited by any program this process starts.
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

int Transfer::OnCloseSocket(void* self, curl_socket_t socket)
{
    const auto& transfer = *static_cast<Transfer*>(self);
    transfer.Emit(StatusEventCode::ClosingConnection);
    const int result = ::close(socket);
    transfer.Emit(StatusEventCode::ConnectionClosed);
    return result;
}

int Transfer::OnNewSocket(void* self, curl_socket_t, curlsocktype purpose)
{
    // libcurl calls this only for a socket it has just created, so reused connections do not
    // increase ResendRule's count.
    if (purpose == CURLSOCKTYPE_IPCXN) {
        static_cast<Transfer*>(self)->m_resendRule.NewConnection();
    }
    return CURL_SOCKOPT_OK;
}

int Transfer::OnPrerequest(void* self, char* primaryIp, char*, int, int)
{
    auto& transfer = *static_cast<Transfer*>(self);
    // libcurl calls this before each send of the hop's request, its own re-sends included.
    const auto now = Clock::now();
    // This keeps the time of the first send over the whole transfer; it is never reset between
    // hops.
    if (!transfer.m_firstSent) {
        transfer.m_firstSent = now;
    }
    switch (transfer.m_resendRule.JudgeSend(now)) {
    case ResendRule::Verdict::Send:
        break;
    case ResendRule::Verdict::ResendFresh:
        // OnDone sends it again once libcurl has let go of it.
        return CURL_PREREQFUNC_ABORT;
    case ResendRule::Verdict::GiveUp:
        // Aborting here ends the transfer with the GiveUp failure already recorded, so OnDone does
        // not start another send.
        transfer.FailInTransit(FailureMessage(CURLE_GOT_NOTHING, nullptr));
        return CURL_PREREQFUNC_ABORT;
    }
    // The flag is cleared, so a re-send on the same connection does not report the connection a
    // second time.
    if (std::exchange(transfer.m_socketOpened, false)) {
        transfer.Emit(StatusEventCode::ConnectedToServer, primaryIp != nullptr ? primaryIp : "");
    }
    // The idle limit starts to count from the send, not from the start of the hop.
    transfer.m_timeLimits.Connected(Clock::now());
    transfer.Emit(StatusEventCode::SendingRequest);
    return CURL_PREREQFUNC_OK;
}

} // namespace quorvane
