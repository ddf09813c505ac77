/*
 * Tests ResourceProvider's download and URL check against a loopback server. It covers the body
 * bytes and status kept, and failure on error statuses, refused connections, cut bodies, size
 * caps, timeouts and stops. It also checks what lastError, StatusText and a StatusObserver report.
 * A session may be opened with OpenSession or left for Download to open, and that choice decides
 * which user agent reaches the server. FormatProgress and the injectable wallClock are checked for
 * the progress line and the transfer rate.
 */
#include "http/ResourceProvider.h"

#include "http/StatusObserver.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>
#include <zlib.h>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::Reply;

// Keeps every line shown, in order, so a test can look for lines that were later overwritten.
struct LineRecorder : StatusObserver
{
    std::vector<std::string> lines;
    void ShowStatus(const std::string& line) override { lines.push_back(line); }
};

TEST(ResourceProvider, DownloadKeepsExactlyTheBodyBytes)
{
    LoopbackServer server;
    // Embedded NUL bytes must survive, so the length is given explicitly rather than read up to
    // the first NUL.
    const std::string withNul("a\0b\0c", 5);
    server.Route("/empty", Reply::Text(200, ""));
    server.Route("/five", Reply::Text(200, "hello"));
    server.Route("/nul", Reply::Text(200, withNul));
    server.RouteLarge("/large", 3'000'000, 'z');
    struct Case
    {
        const char* path;
        std::string body;
    };
    const Case cases[] = {
        {"/empty", ""}, {"/five", "hello"}, {"/nul", withNul}, {"/large", std::string(3'000'000, 'z')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ResourceProvider provider;
        // Text starts non-empty to show that Download replaces it rather than appending to it.
        std::string text = "stale";
        EXPECT_TRUE(provider.Download(server.Url(c.path), text));
        // Compared with == rather than EXPECT_EQ so that a mismatch prints only the size, not
        // three megabytes.
        EXPECT_TRUE(text == c.body) << "got " << text.size() << " bytes";
        EXPECT_EQ(provider.statusCode, 200u);
        EXPECT_EQ(provider.rawHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << provider.rawHeaders;
        EXPECT_EQ(provider.StatusText(), "");
    }
}

TEST(ResourceProvider, ErrorStatusFailsButKeepsTheBody)
{
    LoopbackServer server;
    server.Route("/missing", Reply::Html(404, "<a href=\"x\">sorry</a>"));
    ResourceProvider provider;
    std::string text;
    // A 404 makes Download return false, yet the error page's body is still delivered.
    EXPECT_FALSE(provider.Download(server.Url("/missing"), text));
    EXPECT_EQ(text, "<a href=\"x\">sorry</a>");
    EXPECT_EQ(provider.statusCode, 404u);
    EXPECT_EQ(provider.StatusText(), "HTTP status 404");
}

TEST(ResourceProvider, FailedOpenShowsTheMessageAndLeavesTextEmpty)
{
    ResourceProvider provider;
    provider.lastError = "earlier";
    std::string text = "stale";
    // When no connection can be made, text is emptied and StatusText gives a connection message.
    // lastError keeps its earlier value, so here StatusText does not simply read lastError.
    EXPECT_FALSE(provider.Download(test::RefusedUrl("/"), text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(provider.StatusText(), "A connection with the server could not be established");
    EXPECT_EQ(provider.lastError, "earlier");
}

TEST(ResourceProvider, BrokenBodyFailsAndKeepsWhatArrived)
{
    LoopbackServer server;
    // The server promises 10000 bytes and closes after 3000. The 3000 that arrived stay in text,
    // and the failure message goes to lastError, which StatusText then returns.
    server.RouteCloseEarly("/cut", 10'000, 3'000);
    ResourceProvider provider;
    std::string text;
    EXPECT_FALSE(provider.Download(server.Url("/cut"), text));
    EXPECT_EQ(text, std::string(3'000, 'x'));
    EXPECT_FALSE(provider.lastError.empty());
    EXPECT_EQ(provider.StatusText(), provider.lastError);
}

TEST(ResourceProvider, OversizedPageFails)
{
    LoopbackServer server;
    // 3 MB is offered against a 1 MB cap, so the download stops with the cap's message and text
    // never holds more than the cap.
    server.RouteLarge("/huge", 3u << 20);
    ResourceProvider provider;
    provider.maxPageSize = 1u << 20;
    std::string text;
    EXPECT_FALSE(provider.Download(server.Url("/huge"), text));
    EXPECT_EQ(provider.lastError, "The page is larger than 1 MB");
    EXPECT_LE(text.size(), provider.maxPageSize);
}

TEST(ResourceProvider, CompressedPageCountsAgainstTheCapAsItExpands)
{
    // 8 MB of one byte, gzipped to a few kilobytes, sent whether or not it was asked for.
    const std::string expanded(8u << 20, 'a');
    // compressBound covers raw deflate output, and the extra 64 bytes leave room for the gzip
    // header and trailer.
    std::string bomb(compressBound(static_cast<uLong>(expanded.size())) + 64, '\0');
    z_stream stream{};
    // Window bits of 15 + 16 make zlib write a gzip wrapper instead of a zlib one.
    ASSERT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(expanded.data()));
    stream.avail_in = static_cast<uInt>(expanded.size());
    stream.next_out = reinterpret_cast<Bytef*>(bomb.data());
    stream.avail_out = static_cast<uInt>(bomb.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trims the buffer to the bytes deflate actually wrote.
    bomb.resize(stream.total_out);
    deflateEnd(&stream);
    LoopbackServer server;
    // The gzip encoding header is sent whatever the request asked for, so the cap must apply to
    // the expanded bytes, not the few kilobytes on the wire.
    server.Route("/bomb", Reply{200, bomb, "application/octet-stream", {{"Content-Encoding", "gzip"}}});
    ResourceProvider provider;
    provider.maxPageSize = 1u << 20;
    std::string text;
    EXPECT_FALSE(provider.Download(server.Url("/bomb"), text));
    EXPECT_EQ(provider.lastError, "The page is larger than 1 MB");
    EXPECT_LE(text.size(), provider.maxPageSize);
}

TEST(ResourceProvider, DownloadFollowsRedirectsAndKeepsTheFinalAddress)
{
    LoopbackServer server;
    server.Route("/docs", Reply::Redirect(301, "/docs/"));
    server.Route("/docs/", Reply::Html(200, "index"));
    ResourceProvider provider;
    std::string text;
    EXPECT_TRUE(provider.Download(server.Url("/docs"), text));
    EXPECT_EQ(text, "index");
    // finalAddress is the address reached after the 301, trailing slash included.
    EXPECT_EQ(provider.finalAddress, server.Url("/docs/"));
}

TEST(ResourceProvider, ReloadAndAgentReachTheServer)
{
    LoopbackServer server;
    server.Route("/page", Reply::Html(200, "x"));
    std::string text;

    ResourceProvider plain;
    // Without reload no Cache-Control header goes out, and the agent argument is used because
    // Download opens the session itself.
    ASSERT_TRUE(plain.Download(server.Url("/page"), text, "Custom/2"));
    auto request = server.LastRequest("/page");
    EXPECT_EQ(request.headers.count("Cache-Control"), 0u);
    EXPECT_EQ(request.headers.find("User-Agent")->second, "Custom/2");

    // An open session keeps its own agent; the argument serves only when Download opens one.
    ResourceProvider reloading;
    reloading.reload = true;
    // The empty agent given to OpenSession yields the default agent seen in the last check.
    ASSERT_TRUE(reloading.OpenSession("", nullptr));
    ASSERT_TRUE(reloading.Download(server.Url("/page"), text, "Ignored/1"));
    request = server.LastRequest("/page");
    EXPECT_EQ(request.headers.find("Cache-Control")->second, "no-cache");
    EXPECT_EQ(request.headers.find("Pragma")->second, "no-cache");
    EXPECT_EQ(request.headers.find("User-Agent")->second, "Quorvane/1.3.1");
}

TEST(ResourceProvider, StatusObserverSeesProgressAndTheLastLineIsEmpty)
{
    LoopbackServer server;
    server.Route("/page", Reply::Html(200, std::string(10'000, 'p')));
    LineRecorder window;
    ResourceProvider provider;
    std::string text;
    ASSERT_TRUE(provider.Download(server.Url("/page"), text, "", &window));
    ASSERT_FALSE(window.lines.empty());
    // Progress lines appear while reading, and the line is cleared once the download ends.
    EXPECT_EQ(window.lines.back(), "");
    const auto has = [&window](const std::string& line) {
        return std::find(window.lines.begin(), window.lines.end(), line) != window.lines.end();
    };
    EXPECT_TRUE(has("Resolving name for 127.0.0.1"));
    EXPECT_TRUE(has("Sending request..."));
    EXPECT_TRUE(has("Response received"));
    EXPECT_TRUE(has("Read 10000 bytes"));
}

TEST(ResourceProvider, CheckUrlGivesTheVerdictWithDateAndLengthAndShowsItsProgress)
{
    LoopbackServer server;
    // A type the server does not compress, so that Content-Length is the body's own length.
    server.Route("/dated", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("0123456789", "image/png");
        response.set_header("Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT");
    });
    server.Route("/moved", Reply::Redirect(301, "/dated"));
    server.Route("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("no", "image/png");
    });
    struct Case
    {
        const char* path;
        bool alive;
        std::uint32_t status;
        const char* lastModified;
        std::uint32_t contentLength;
    };
    // CheckUrl puts Last-Modified in text, empty when absent, and Content-Length in length. It
    // follows the redirect, so /moved reports /dated. A 404 returns false but still fills status
    // and length.
    const Case cases[] = {
        {"/dated", true, 200, "Tue, 01 Dec 2026 10:00:00 GMT", 10},
        {"/moved", true, 200, "Tue, 01 Dec 2026 10:00:00 GMT", 10},
        {"/missing", false, 404, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LineRecorder window;
        ResourceProvider provider;
        std::string text = "stale";
        std::uint32_t length = 99;
        std::uint32_t status = 0;
        EXPECT_EQ(provider.CheckUrl(server.Url(c.path), text, length, status, "", &window), c.alive);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(provider.statusCode, c.status);
        EXPECT_EQ(text, c.lastModified);
        EXPECT_EQ(length, c.contentLength);
        // Only the alive cases are redirected here, so the dead one keeps its own path.
        EXPECT_EQ(provider.finalAddress, server.Url(c.alive ? "/dated" : c.path));
        EXPECT_NE(std::find(window.lines.begin(), window.lines.end(), "Sending request..."),
                  window.lines.end());
    }

    ResourceProvider provider;
    std::string text;
    std::uint32_t length = 0;
    // Status starts nonzero to show that a refused connection writes 0 into it.
    std::uint32_t status = 7;
    EXPECT_FALSE(provider.CheckUrl(test::RefusedUrl("/"), text, length, status));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(provider.StatusText(), "A connection with the server could not be established");
}

TEST(ResourceProvider, ProgressLineAndRateFollowTheElapsedSeconds)
{
    struct Case
    {
        long long total;
        long long elapsed;
        const char* line;
        double rate;
    };
    // The rate is bytes / seconds / 1024, so 10240 over 2 s gives 5.0 and 1536 over 1 s gives 1.5.
    // With zero seconds the line omits the rate and the rate field holds the byte total itself.
    const Case cases[] = {
        {10240, 2, "Read 10240 bytes (5.0 Kb/s)", 5.0},
        {4095, 0, "Read 4095 bytes", 4095.0},
        {1536, 1, "Read 1536 bytes (1.5 Kb/s)", 1.5},
    };
    for (const auto& c : cases) {
        const ProgressLine progress = FormatProgress(c.total, c.elapsed);
        EXPECT_EQ(progress.text, c.line);
        EXPECT_DOUBLE_EQ(progress.transferRate, c.rate);
    }
}

TEST(ResourceProvider, DownloadRateUsesTheWallClock)
{
    LoopbackServer server;
    server.Route("/page", Reply::Html(200, std::string(10240, 'r')));
    ResourceProvider provider;
    std::time_t now = 1000;
    // The first reading is 1000 and every later one is 1002, so the download appears to take 2 s:
    // 10240 / 2 / 1024 = 5.0.
    provider.wallClock = [&now] { return now++ < 1001 ? 1000 : 1002; };
    std::string text;
    ASSERT_TRUE(provider.Download(server.Url("/page"), text));
    EXPECT_DOUBLE_EQ(provider.transferRate, 5.0);
}

TEST(ResourceProvider, TimeoutsAndStopEndADownload)
{
    LoopbackServer server;
    // The route sends its first bytes and then stalls, so only a receive timeout or a stop can end
    // the download.
    server.RouteStallAfter("/slow", "<html>");
    {
        ResourceProvider provider;
        // A 300 ms timeout is reported as 0.3 seconds, and the bytes received before the stall
        // stay in text.
        provider.receiveTimeout = 300;
        std::string text;
        EXPECT_FALSE(provider.Download(server.Url("/slow"), text));
        EXPECT_EQ(text, "<html>");
        EXPECT_EQ(provider.lastError, "The server sent nothing for 0.3 seconds");
    }
    {
        std::stop_source stop;
        ResourceProvider provider;
        provider.stopToken = stop.get_token();
        // Requests the stop from another thread 100 ms in, while Download waits on the stalled
        // body. The jthread is joined when the block ends.
        std::jthread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop.request_stop();
        });
        std::string text;
        EXPECT_FALSE(provider.Download(server.Url("/slow"), text));
        EXPECT_EQ(provider.lastError, "The operation was canceled");
    }
}

TEST(ResourceProvider, OpenSessionAppliesTheProxyAndCloseIsRepeatable)
{
    ResourceProvider provider;
    ASSERT_TRUE(provider.OpenSession("a", nullptr));
    provider.useProxy = true;
    provider.proxyHost = "cache";
    provider.proxyPort = 8080;
    // The second OpenSession picks up the proxy settings made after the first and applies them as
    // host:port.
    ASSERT_TRUE(provider.OpenSession("b", nullptr));
    EXPECT_EQ(provider.session->Internet().Options().proxy, "cache:8080");
    provider.Close();
    EXPECT_EQ(provider.session, nullptr);
    // A second Close on an already closed provider must not fail.
    provider.Close();
}

} // namespace
} // namespace quorvane
