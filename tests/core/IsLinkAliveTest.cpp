/*
 * Tests ProbeLink and IsLinkAlive against local servers. LoopbackServer serves fixed replies or
 * handlers per path and counts hits. ScriptedServer runs a handler per connection to send raw
 * bytes. SilentServer and an untrusted TLS server are peers that never answer or cannot be
 * verified. A probe returns a ProbeResult whose alive flag, verdict, status, final address,
 * reason, why and error the cases check. ProbeOptions carry an idle limit, a total deadline and a
 * stop token, and each one is shown to end a probe early with its own message.
 */
#include "http/IsLinkAlive.h"

#include "net/FailureMessage.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::Reply;

// One row of the verdict table: the path, whether the probe must count it alive, and the status it
// must report after following redirects.
struct VerdictCase
{
    const char* path;
    bool alive;
    unsigned status;
};

TEST(IsLinkAlive, VerdictFollowsTheFinalStatus)
{
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "<p>ok</p>"));
    server.Route("/empty", Reply::Html(204, ""));
    server.Route("/moved", Reply::Redirect(301, "/ok"));
    server.Route("/found-missing", Reply::Redirect(302, "/missing"));
    server.Route("/missing", Reply::Html(404, "<p>no</p>"));
    server.Route("/bad-request", Reply::Html(400, ""));
    server.Route("/not-modified", Reply::Html(304, ""));
    server.Route("/error", Reply::Html(500, "<p>boom</p>"));
    // Dated, sized error pages are still errors.
    server.Route("/dated-error",
                 Reply::Html(500, "<p>boom</p>").With("Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT"));
    server.Route("/dated-missing",
                 Reply::Html(404, "x").With("Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT"));
    // Redirects are followed to their end, so /moved reports 200 and /found-missing reports 404.
    // Statuses 204 and 304 count alive, while every 4xx and 5xx here does not, even with a
    // Last-Modified header. No case may set the error text.
    const VerdictCase cases[] = {
        {"/ok", true, 200},
        {"/empty", true, 204},
        {"/moved", true, 200},
        {"/found-missing", false, 404},
        {"/missing", false, 404},
        {"/bad-request", false, 400},
        {"/not-modified", true, 304},
        {"/error", false, 500},
        {"/dated-error", false, 500},
        {"/dated-missing", false, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ProbeResult result = ProbeLink(server.Url(c.path));
        EXPECT_EQ(result.alive, c.alive);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.error.empty()) << result.error;
        // IsLinkAlive must give the same answer as the alive flag of a full probe of the same
        // address.
        EXPECT_EQ(IsLinkAlive(server.Url(c.path)), c.alive);
    }
}

TEST(IsLinkAlive, RefusedAutomatedRequestsAreBlockedNotBroken)
{
    LoopbackServer server;
    server.Route("/rate", Reply::Html(429, "slow down").With("Retry-After", "0"));
    server.Route("/rate-no-hint", Reply::Html(429, "slow down"));
    server.Route("/999", Reply::Html(999, "no robots"));
    server.Route("/challenge", Reply::Html(403, "prove it").With("cf-mitigated", "challenge"));
    server.Route("/waf", Reply::Html(503, "wait").With("x-amzn-waf-action", "captcha"));
    server.Route("/edge", Reply::Html(403, "denied").With("Server", "AkamaiGHost"));
    server.Route("/edge-503", Reply::Html(503, "down").With("Server", "AkamaiGHost"));
    server.Route("/forbidden", Reply::Html(403, "no"));
    server.Route("/login", Reply::Html(401, "who are you"));
    struct Case
    {
        const char* path;
        Verdict verdict;
        const char* whyPart; // empty: no why
    };
    // Refusals of automated requests get the Blocked verdict with a why naming the cause. The
    // causes are a 429 with or without Retry-After, the nonstandard 999 status, a header marking a
    // bot challenge or firewall action, and a 403 from a named edge server. That same server name
    // on a 503 stays Broken with no why. A plain 403 and a 401 stay Broken with an access-denied
    // why.
    const Case cases[] = {
        {"/rate", Verdict::Blocked, "how often"},
        {"/rate-no-hint", Verdict::Blocked, "how often"},
        {"/999", Verdict::Blocked, "999"},
        {"/challenge", Verdict::Blocked, "cf-mitigated: challenge"},
        {"/waf", Verdict::Blocked, "x-amzn-waf-action: captcha"},
        {"/edge", Verdict::Blocked, "Server: AkamaiGHost"},
        {"/edge-503", Verdict::Broken, ""},
        {"/forbidden", Verdict::Broken, "access was denied"},
        {"/login", Verdict::Broken, "access was denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ProbeResult result = ProbeLink(server.Url(c.path));
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_FALSE(result.alive);
        // An empty whyPart demands an empty why, not just any text.
        if (*c.whyPart == '\0') {
            EXPECT_EQ(result.why, "");
        } else {
            EXPECT_NE(result.why.find(c.whyPart), std::string::npos) << result.why;
        }
    }
    // The busy server was asked once more before it counted as blocked.
    EXPECT_EQ(server.Hits("/rate"), 2);
}

TEST(IsLinkAlive, RedirectKeepsTheFinalAddress)
{
    LoopbackServer server;
    server.Route("/old", Reply::Redirect(308, "/new"));
    server.Route("/new", Reply::Html(200, "new"));
    // A 308 is followed, and the result keeps the address that finally answered, together with
    // that answer's reason phrase.
    const ProbeResult result = ProbeLink(server.Url("/old"));
    EXPECT_EQ(result.finalAddress, server.Url("/new"));
    EXPECT_EQ(result.reason, "OK");
}

TEST(IsLinkAlive, NoResponseIsNotAlive)
{
    test::UntrustedTlsServer tls;
    tls.Route("/", Reply::Html(200, "secret"));
    LoopbackServer loop;
    loop.Route("/a", Reply::Redirect(302, "/b"));
    loop.Route("/b", Reply::Redirect(302, "/a"));

    struct Case
    {
        std::string address;
        const char* errorPart;
    };
    // Each case fails before any status arrives: a refused connection, a certificate that cannot
    // be verified, a two-path redirect loop, a port that is not a number, and a scheme other than
    // HTTP. The status stays 0 and the error must contain the listed word.
    const Case cases[] = {
        {test::RefusedUrl("/"), "could not be established"},
        {tls.Url("/"), "certificate"},
        {loop.Url("/a"), "loop"},
        {"http://127.0.0.1:notaport/", "invalid"},
        {"ftp://127.0.0.1/file", "protocol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const ProbeResult result = ProbeLink(c.address);
        EXPECT_FALSE(result.alive);
        EXPECT_EQ(result.status, 0u);
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
    }
    // The TLS server's handler is never reached, so the failed certificate check stops the probe
    // before any request is sent.
    EXPECT_EQ(tls.Hits("/"), 0);
}

TEST(IsLinkAlive, TenRedirectsPassAndAnEleventhFails)
{
    LoopbackServer server;
    // Builds a chain from hop0 to hop11. Starting at hop1 takes ten redirects to reach the 200,
    // and starting at hop0 takes eleven, one more than is allowed.
    for (int i = 0; i < 11; ++i) {
        server.Route("/hop" + std::to_string(i), Reply::Redirect(302, "/hop" + std::to_string(i + 1)));
    }
    server.Route("/hop11", Reply::Html(200, "end"));
    EXPECT_TRUE(ProbeLink(server.Url("/hop1")).alive); // ten redirects
    const ProbeResult tooMany = ProbeLink(server.Url("/hop0"));
    EXPECT_FALSE(tooMany.alive);
    EXPECT_NE(tooMany.error.find("more than 10"), std::string::npos) << tooMany.error;
}

TEST(IsLinkAlive, ProbeReadsOnlyTheHeaders)
{
    // The body never ends: a probe that read it would wait for the time-out.
    LoopbackServer server;
    server.RouteStallAfter("/stream", "<p>start");
    ProbeOptions options;
    // The idle limit is far above the 10 s bound checked below, so only a probe that returns once
    // the headers are in can finish in time.
    options.request.idleTimeout = std::chrono::seconds(20);
    const auto start = std::chrono::steady_clock::now();
    const ProbeResult result = ProbeLink(server.Url("/stream"), options);
    EXPECT_TRUE(result.alive);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(IsLinkAlive, EachProbeIsAFreshRequestPastCaches)
{
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "ok"));
    EXPECT_TRUE(IsLinkAlive(server.Url("/ok")));
    EXPECT_TRUE(IsLinkAlive(server.Url("/ok")));
    EXPECT_EQ(server.Hits("/ok"), 2);
    const test::ReceivedRequest request = server.LastRequest("/ok");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.headers.find("Cache-Control")->second, "no-cache");
    EXPECT_EQ(request.headers.find("Pragma")->second, "no-cache");
    EXPECT_EQ(request.headers.find("User-Agent")->second, "Quorvane/1.3.1");
}

TEST(IsLinkAlive, StalledServerFailsAtItsTimeout)
{
    test::SilentServer silent;
    LoopbackServer server;
    server.RouteStall("/stall");
    // One peer accepts the connection and never answers, and the other stalls before sending
    // headers. Both must fail with the same message, which gives the limit in seconds, so 300 ms
    // reads as 0.3.
    for (const std::string& address : {silent.Url("/"), server.Url("/stall")}) {
        SCOPED_TRACE(address);
        ProbeOptions options;
        options.request.idleTimeout = std::chrono::milliseconds(300);
        const ProbeResult result = ProbeLink(address, options);
        EXPECT_FALSE(result.alive);
        EXPECT_EQ(result.error, "The server sent nothing for 0.3 seconds");
    }
}

TEST(IsLinkAlive, TricklingHeadersEndAtTheDeadline)
{
    // A header line every 0.2 s never lets the idle limit strike; the deadline does.
    test::ScriptedServer server([](test::ScriptedServer::Connection& connection) {
        // Nothing is sent unless a request was read.
        if (connection.ReadRequest().empty()) {
            return;
        }
        connection.Send("HTTP/1.1 200 OK\r\n");
        // A header line goes out every 200 ms for as long as Pause returns true. Because the
        // status line has no blank line after it, the header block never closes.
        while (connection.Pause(std::chrono::milliseconds(200))) {
            connection.Send("X-Slow: 1\r\n");
        }
    });
    ProbeOptions options;
    options.request.deadline = std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    const ProbeResult result = ProbeLink(server.Url("/slow"), options);
    EXPECT_FALSE(result.alive);
    EXPECT_EQ(result.status, 0u);
    // The deadline message gives the limit in seconds, here 1 in the singular.
    EXPECT_EQ(result.error, "The request took longer than 1 second");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(IsLinkAlive, AnswersThatAreNoHttpOrTooLargeSaySo)
{
    // 1,200 filler headers of about 1 KB each add up to over 1.2 MB. The probe must refuse that as
    // too large even though no single line is long.
    std::string manyHeaders = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 1200; ++i) {
        manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
    }
    struct Case
    {
        std::string answer;
        const char* message;
    };
    // A status line without a numeric code and the greeting of another protocol both get
    // kNotHttpMessage. One header line of 1,100,000 bytes and the many-line block both get
    // kHeadersTooLargeMessage.
    const Case cases[] = {
        {"HTTP/1.1 abc\r\n\r\n", kNotHttpMessage},
        {"SSH-2.0-OpenSSH_9.2\r\n", kNotHttpMessage},
        {"HTTP/1.1 200 OK\r\nX-Big: " + std::string(1'100'000, 'a') + "\r\n\r\n", kHeadersTooLargeMessage},
        {manyHeaders + "\r\n", kHeadersTooLargeMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.substr(0, 20));
        // A fresh server per case sends that case's bytes as its whole answer to the first request
        // it reads.
        test::ScriptedServer server([&c](test::ScriptedServer::Connection& connection) {
            if (!connection.ReadRequest().empty()) {
                connection.Send(c.answer);
            }
        });
        const ProbeResult result = ProbeLink(server.Url("/"));
        EXPECT_FALSE(result.alive);
        EXPECT_EQ(result.error, c.message);
    }
}

TEST(IsLinkAlive, HostOfNonAsciiLettersIsLookedUpInPunycode)
{
    // libcurl answers every name under "localhost" itself, so no name server is asked.
    LoopbackServer server;
    server.Route("/page", Reply::Html(200, "page"));
    // The host holds non-ASCII letters. The final address must come back exactly as written, and
    // the server must see one hit.
    const std::string address = "http://été.localhost:" + std::to_string(server.Port()) + "/page";
    const ProbeResult result = ProbeLink(address);
    EXPECT_TRUE(result.alive) << result.error;
    EXPECT_EQ(result.finalAddress, address);
    EXPECT_EQ(server.Hits("/page"), 1);
}

TEST(IsLinkAlive, CookieSetOnARedirectToItselfIsSentBack)
{
    // A consent wall: without its cookie the page sends the visitor round to itself with one.
    LoopbackServer server;
    // Without the consent cookie the handler sets it and redirects to the same path; with it, the
    // page answers 200. Two hits show that the cookie from the redirect was sent on the next
    // request.
    server.Route("/wall", [](const httplib::Request& request, httplib::Response& response) {
        if (request.get_header_value("Cookie").find("consent=yes") == std::string::npos) {
            response.status = 302;
            response.set_header("Set-Cookie", "consent=yes; Path=/");
            response.set_header("Location", "/wall");
            return;
        }
        response.set_content("welcome", "text/html");
    });
    const ProbeResult result = ProbeLink(server.Url("/wall"));
    EXPECT_TRUE(result.alive) << result.error;
    EXPECT_EQ(result.status, 200u);
    EXPECT_EQ(server.Hits("/wall"), 2);
}

TEST(IsLinkAlive, StopRequestEndsAProbeAtOnce)
{
    LoopbackServer server;
    server.RouteStall("/stall");
    std::stop_source stop;
    ProbeOptions options;
    options.stopToken = stop.get_token();
    // A jthread requests the stop after 100 ms while ProbeLink waits on the stalled route, and it
    // joins when the test ends.
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const ProbeResult result = ProbeLink(server.Url("/stall"), options);
    EXPECT_FALSE(result.alive);
    // Cancellation has its own message, apart from the idle and deadline ones.
    EXPECT_EQ(result.error, "The operation was canceled");
    // Far below the 30-second time-out: the stop, not the clock, ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
} // namespace quorvane
