/*
 * Fetches whole pages and checks single addresses for a provider, over one ProviderSession that is
 * created on first use and kept until Close. Download streams a response body in chunks into the
 * caller's string and reports progress on the session's status line. CheckUrl hands one address to
 * ProbeEngine with the session's request options and reads Last-Modified and Content-Length from
 * its result. Both clear statusCode, rawHeaders and finalAddress first, so after a failure these
 * describe no earlier request. Request, timeout, proxy and stop settings are copied only when a
 * session opens, so later changes take effect after Close.
 */
#include "http/ResourceProvider.h"

#include "http/ProbeEngine.h"
#include "http/StatusObserver.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>
#include <new>

namespace quorvane {

namespace {

// Buffer for one read; each read asks for one byte less than this.
constexpr std::size_t kChunkSize = 4096;
// From this size on, a page being downloaded gets room for the largest page there may be.
constexpr std::size_t kReserveWholeFrom = std::size_t{16} << 20;

} // namespace

ResourceProvider::~ResourceProvider()
{
    Close();
}

bool ResourceProvider::OpenSession(const std::string& agent, StatusObserver* window)
{
    // Drops any earlier session, so the settings below always start from request.
    Close();
    statusCode = 0;
    // Only an allocation failure becomes false; other exceptions pass to the caller.
    try {
        session = std::make_unique<ProviderSession>(agent, window);
    } catch (const std::bad_alloc&) {
        return false;
    }
    RequestOptions& options = session->Internet().Options();
    // Replaces every option, including the agent that the ProviderSession constructor set, so the
    // agent is applied again.
    options = request;
    if (!agent.empty()) {
        options.agent = agent;
    }
    // Zero keeps the idle timeout that request carries.
    if (receiveTimeout != 0) {
        options.idleTimeout = std::chrono::milliseconds(receiveTimeout);
    }
    if (useProxy) {
        options.proxy = proxyHost + ":" + std::to_string(proxyPort);
    }
    session->Internet().SetStopToken(stopToken);
    return true;
}

void ResourceProvider::Close()
{
    session.reset();
}

bool ResourceProvider::EnsureSession(const std::string& agent, StatusObserver* window)
{
    // An existing session is reused as it is: the agent is then ignored, and a null window keeps
    // the window it had.
    if (!session && !OpenSession(agent, window)) {
        return false;
    }
    if (window != nullptr) {
        session->statusWindow = window;
    }
    return true;
}

bool ResourceProvider::Download(const std::string& address,
                                std::string& text,
                                const std::string& agent,
                                StatusObserver* window)
{
    rawHeaders.clear();
    contentType.clear();
    statusCode = 0;
    text.clear();
    finalAddress.clear();
    if (!EnsureSession(agent, window)) {
        return false;
    }
    // Cache bypass follows reload on every call, since the session outlives a single download.
    session->Internet().Options().bypassCaches = reload;
    OpenResult opened = session->Internet().Open(address);
    if (!opened.response) {
        session->SetStatus("%s", opened.errorText.c_str());
        return false;
    }
    Response& response = *opened.response;
    const std::time_t start = wallClock();
    std::array<char, kChunkSize> chunk{};
    long long total = 0;
    for (;;) {
        const long count = response.Read(chunk.data(), chunk.size() - 1);
        // A read of 0 ends the body; a negative count is a failure.
        if (count == 0) {
            break;
        }
        if (count < 0) {
            lastError = response.ErrorText();
            // Closed first, so that its connection's closing does not cover the reason.
            opened.response.reset();
            session->SetStatus("%s", lastError.c_str());
            return false;
        }
        // Checked before appending, so text never holds more than maxPageSize bytes. The message
        // rounds down to whole megabytes: a limit of 40.5 MiB reads as 40 MB.
        if (text.size() + static_cast<std::size_t>(count) > maxPageSize) {
            lastError = "The page is larger than " + std::to_string(maxPageSize >> 20) + " MB";
            opened.response.reset();
            session->SetStatus("%s", lastError.c_str());
            return false;
        }
        // After this reserve, every page that passes the size check fits, so it happens at most
        // once per download.
        if (text.size() + static_cast<std::size_t>(count) > text.capacity() &&
            text.size() >= kReserveWholeFrom) {
            // Room for the largest page at once: the system hands out memory as it is written,
            // while growing by copies would hold a large page twice over.
            text.reserve(maxPageSize);
        }
        text.append(chunk.data(), static_cast<std::size_t>(count));
        total += count;
        // Elapsed time counts whole wall-clock seconds since the request opened.
        const ProgressLine progress = FormatProgress(total, static_cast<long long>(wallClock() - start));
        transferRate = progress.transferRate;
        session->SetStatus("%s", progress.text.c_str());
    }
    // Status, headers and final address are read before the response is closed.
    statusCode = response.StatusCode();
    rawHeaders = response.RawHeaders();
    contentType = response.HeaderValue("Content-Type").value_or(std::string());
    finalAddress = response.FinalAddress();
    opened.response.reset();
    // An error page is not the page asked for: its links must not be listed as the page's.
    if (statusCode >= 400) {
        session->SetStatus("HTTP status %u", statusCode);
        return false;
    }
    session->SetStatus("%s", "");
    return true;
}

bool ResourceProvider::CheckUrl(const std::string& address,
                                std::string& text,
                                std::uint32_t& contentLength,
                                std::uint32_t& status,
                                const std::string& agent,
                                StatusObserver* window)
{
    status = 0;
    rawHeaders.clear();
    statusCode = 0;
    finalAddress.clear();
    if (!EnsureSession(agent, window)) {
        return false;
    }
    // Fresh probe options on each call, built from the session's current request options, so
    // agent, timeout and proxy match Download.
    ProbeOptions options;
    options.request = session->Internet().Options();
    options.request.bypassCaches = reload;
    options.stopToken = stopToken;
    options.headers = {"Last-Modified", "Content-Length"};
    // The probe's events feed the same status line as the session's own requests.
    options.statusCallback = session->Internet().GetStatusCallback();
    ProbeResult result;
    // With one address at most one result arrives. A probe that the stop token cut short is not
    // reported, which leaves status 0 and an empty error.
    ProbeEngine(options).Run({address}, [&result](std::size_t, const ProbeResult& probe) { result = probe; });
    if (result.status == 0) {
        session->SetStatus("%s", result.error.c_str());
        return false;
    }
    text.clear();
    contentLength = 0;
    // Only the two headers asked for come back, so any value other than Last-Modified that parses
    // as a number is taken as Content-Length; a value that does not start with a digit leaves 0.
    for (const auto& [name, value] : result.headers) {
        if (name == "Last-Modified") {
            text = value;
        } else if (std::uint64_t length = 0;
                   std::from_chars(value.data(), value.data() + value.size(), length).ec == std::errc()) {
            // Lengths beyond 32 bits are clamped: 5000000000 becomes 4294967295.
            contentLength = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(length, std::numeric_limits<std::uint32_t>::max()));
        }
    }
    status = result.status;
    statusCode = status;
    finalAddress = result.finalAddress;
    // A response may arrive and still not count as alive, such as a 404: status is set, but the
    // result is false.
    return result.alive;
}

std::string ResourceProvider::StatusText() const
{
    // Empty when no session is open.
    return session ? session->statusText : std::string();
}

ProgressLine FormatProgress(long long total, long long elapsedSeconds)
{
    char line[64];
    if (elapsedSeconds > 0) {
        // Rate in kilobytes of 1024 bytes per second: 2048000 bytes after 4 s gives 500.0.
        const double rate = (static_cast<double>(total) / 1024.0) / static_cast<double>(elapsedSeconds);
        std::snprintf(line, sizeof line, "Read %lld bytes (%0.1f Kb/s)", total, rate);
        return {line, rate};
    }
    // Before a whole second has passed, no rate is shown, and the second field carries the byte
    // total.
    std::snprintf(line, sizeof line, "Read %lld bytes", total);
    return {line, static_cast<double>(total)};
}

} // namespace quorvane
