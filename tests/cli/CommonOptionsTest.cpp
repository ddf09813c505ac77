/*
 * Runs the probe and check commands in this process against local servers and checks the options
 * they share: extra headers and the user agent, opting out of certificate checks, accepted
 * statuses, redirect and retry limits, per-host pacing, and the messages for bad values. Each test
 * builds its arguments, calls RunInProcess, and then compares the exit status and the captured
 * outputs with what the server recorded, such as the hits on a path and the headers of its last
 * request. The server's counters are shared across a test's cases, so a test resets them or
 * compares against totals for all of its cases.
 */
#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::cli {
namespace {

using quorvane::test::LoopbackServer;
using quorvane::test::Reply;

// With --insecure, standard error must hold exactly this line and nothing more, even when check
// makes several requests.
constexpr const char* kInsecureWarning = "quorvane-cli: warning: TLS certificates are not verified\n";

// The arguments of a command, with `address` and then `options` after its name.
std::vector<std::string>
Command(const std::string& name, const std::string& address, std::vector<std::string> options = {})
{
    options.insert(options.begin(), {name, "--format", "json"});
    options.push_back(address);
    return options;
}

TEST(CommonOptions, HeadersAndUserAgentReachThePageAndEveryProbe)
{
    LoopbackServer server;
    server.Route("/page.html", Reply::Html(200, "<a href=\"echo\">e</a>"));
    server.Route("/echo", Reply::Html(200, "ok"));
    const std::vector<std::string> options = {
        "--header", "X-Token: abc 123", "--header", "Accept-Language: fr", "--user-agent", "Robot/2 (+ci)"};
    // Probe requests only /echo; check reads /page.html and then follows its link to /echo, so
    // both paths must carry the options.
    for (const auto& [command, path] : {std::pair{"probe", "/echo"}, std::pair{"check", "/page.html"}}) {
        SCOPED_TRACE(command);
        const test::CliRun run = test::RunInProcess(Command(command, server.Url(path), options));
        EXPECT_EQ(run.status, 0) << run.err;
        for (const char* requested : {"/page.html", "/echo"}) {
            // Probe never requests the page, so the page has no request of its own to inspect.
            if (std::string(command) == "probe" && std::string(requested) == "/page.html") {
                continue;
            }
            SCOPED_TRACE(requested);
            const auto headers = server.LastRequest(requested).headers;
            // A missing header reads as "(none)", so a failed expectation shows that the header
            // was absent instead of an empty value.
            const auto value = [&headers](const char* name) {
                const auto found = headers.find(name);
                return found == headers.end() ? std::string("(none)") : found->second;
            };
            EXPECT_EQ(value("X-Token"), "abc 123");
            EXPECT_EQ(value("Accept-Language"), "fr");
            EXPECT_EQ(value("User-Agent"), "Robot/2 (+ci)");
        }
    }
    // One hit comes from probe and one from check following the link.
    EXPECT_EQ(server.Hits("/echo"), 2);
}

TEST(CommonOptions, InsecureIsOptInAndSaysSoOnce)
{
    // The server's certificate is not trusted, so every request fails unless certificate checks
    // are turned off.
    quorvane::test::UntrustedTlsServer tls;
    tls.Route("/page.html", Reply::Html(200, "<a href=\"ok\">ok</a><a href=\"ok#top\">top</a>"));
    tls.Route("/ok", Reply::Html(200, "ok"));
    struct Case
    {
        const char* command;
        const char* path;
        bool insecure;
        int status;
    };
    // Without --insecure, probe exits 1 and check exits 3 because its start page cannot be read;
    // with the option, both exit 0.
    const Case cases[] = {
        {"probe", "/ok", false, 1},
        {"probe", "/ok", true, 0},
        {"check", "/page.html", false, 3},
        {"check", "/page.html", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.insecure ? " --insecure" : ""));
        const test::CliRun run = test::RunInProcess(
            Command(c.command,
                    tls.Url(c.path),
                    c.insecure ? std::vector<std::string>{"--insecure"} : std::vector<std::string>{}));
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_EQ(run.err, c.insecure ? kInsecureWarning : "");
    }
}

// A status given with --accept counts as alive before any other rule applies: 204 is alive by
// default but broken when only 200 is accepted. A 403 carrying the cf-mitigated challenge header
// is blocked unless 403 is accepted. A redirect is judged by its final status. Items may have
// spaces around them, and a range may start and end on the same status.
TEST(CommonOptions, AcceptedStatusesAreAliveBeforeAnyOtherRule)
{
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "ok"));
    server.Route("/empty", Reply::Html(204, ""));
    server.Route("/forbidden", Reply::Html(403, "no"));
    server.Route("/walled", Reply::Html(403, "prove it").With("cf-mitigated", "challenge"));
    server.Route("/gone", Reply::Html(404, "no"));
    server.Route("/moved", Reply::Redirect(301, "/ok"));
    struct Case
    {
        const char* accept; // empty: not given
        const char* path;
        const char* word;
    };
    const Case cases[] = {
        {"", "/empty", "alive"},
        {"200", "/empty", "broken"},
        {"200..299,403", "/forbidden", "alive"},
        {" 200 , 403..403 ", "/forbidden", "alive"},
        {"403", "/walled", "alive"},
        {"200..299", "/walled", "blocked"},
        {"200..299", "/moved", "alive"},
        {"404", "/gone", "alive"},
        {"200..399", "/gone", "broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.accept) + " " + c.path);
        std::vector<std::string> arguments = {"probe"};
        // Leaving out --accept entirely makes the first case test the default set.
        if (*c.accept != '\0') {
            arguments.insert(arguments.end(), {"--accept", c.accept});
        }
        arguments.push_back(server.Url(c.path));
        const test::CliRun run = test::RunInProcess(arguments);
        // The text output begins with the verdict word followed by a space, so the text before the
        // first space is the verdict.
        EXPECT_EQ(run.out.substr(0, run.out.find(' ')), c.word) << run.out;
        EXPECT_EQ(run.status, std::string(c.word) == "alive" ? 0 : 1);
    }
}

TEST(CommonOptions, RedirectsRetriesAndPacingReachTheEngine)
{
    LoopbackServer server;
    server.Route("/hop0", Reply::Redirect(302, "/hop1"));
    server.Route("/hop1", Reply::Redirect(302, "/ok"));
    server.Route("/ok", Reply::Html(200, "ok"));
    std::atomic<int> calls = 0;
    server.Route("/flaky", [&calls](const httplib::Request&, httplib::Response& response) {
        // The flaky path answers 503 on calls 0 and 1, and 200 on call 2, so it succeeds only on
        // the third attempt.
        response.status = calls++ % 3 == 2 ? 200 : 503;
    });
    std::atomic<int> inFlight = 0;
    std::atomic<int> mostInFlight = 0;
    server.Route("/slow", [&](const httplib::Request&, httplib::Response& response) {
        // Records the highest number of requests in flight as each request starts.
        mostInFlight = std::max(mostInFlight.load(), ++inFlight);
        // Holding each request open for 30 ms lets requests overlap whenever the options allow it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        --inFlight;
        response.set_content("ok", "text/plain");
    });
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        int flakyCalls;
        int mostInFlight;
        std::chrono::milliseconds atLeast;
    };
    using std::chrono::milliseconds;
    const std::string slow = server.Url("/slow");
    // Two hops pass with --max-redirects 2 but fail with 1. Three requests spaced by
    // --host-interval 0.2 need at least two gaps of 200 ms, which is 400 ms.
    const Case cases[] = {
        {{"--max-redirects", "1", server.Url("/hop0")}, 1, 0, 0, milliseconds(0)},
        {{"--max-redirects", "2", server.Url("/hop0")}, 0, 0, 0, milliseconds(0)},
        {{server.Url("/flaky")}, 1, 1, 0, milliseconds(0)},
        {{"--retries", "2", "--retry-wait", "0.05", server.Url("/flaky")}, 0, 3, 0, milliseconds(150)},
        {{"--jobs", "8", "--host-concurrency", "1", slow, slow, slow, slow}, 0, 0, 1, milliseconds(0)},
        {{"--jobs", "8", "--host-interval", "0.2", slow, slow, slow}, 0, 0, 1, milliseconds(400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // The routes outlive each case, so their counters start again from zero.
        calls = 0;
        mostInFlight = 0;
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "probe");
        const auto start = std::chrono::steady_clock::now();
        const test::CliRun run = test::RunInProcess(arguments);
        EXPECT_GE(std::chrono::steady_clock::now() - start, c.atLeast);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_EQ(calls.load(), c.flakyCalls);
        EXPECT_EQ(mostInFlight.load(), c.mostInFlight);
    }
}

// Each bad value must end with the usage exit status, a message naming the problem, and the hint
// to run --help. The address "x" is never reached because parsing fails first.
TEST(CommonOptions, BadValuesAreUsageErrorsThatSayWhatIsWrong)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* messagePart;
    };
    const Case cases[] = {
        {{"probe", "--header", "NoColon", "x"}, "\"NoColon\" is not a header"},
        {{"probe", "--header", "Bad Name: v", "x"}, "is not a header"},
        {{"probe", "--header", "X-Empty:  ", "x"}, "is not a header"},
        {{"check", "--header", "X: a\r\nY: b", "x"}, "is not a header"},
        {{"probe", "--user-agent", "two\nlines", "x"}, "--user-agent"},
        {{"probe", "--accept", "2x0", "x"}, "\"2x0\" is not a status from 100 to 999"},
        {{"probe", "--accept", "300..200", "x"}, "the range 300..200 ends before it begins"},
        {{"probe", "--accept", "99", "x"}, "\"99\" is not a status"},
        {{"probe", "--accept", "200,,300", "x"}, "\"\" is not a status"},
        {{"probe", "--accept", "200..", "x"}, "\"200..\" is not a status"},
        {{"probe", "--retries", "-1", "x"}, "--retries"},
        {{"probe", "--retries", "21", "x"}, "--retries"},
        {{"probe", "--retry-wait", "-0.5", "x"}, "--retry-wait"},
        {{"probe", "--host-concurrency", "0", "x"}, "--host-concurrency"},
        {{"check", "--host-interval", "-1", "x"}, "--host-interval"},
        {{"check", "--max-redirects", "-1", "x"}, "--max-redirects"},
        {{"probe", "--jobs", "0", "x"}, "--jobs"},
        {{"check", "--exclude", "(", "x"}, "bad pattern \"(\": missing )"},
        {{"check", "--include", "[z-a]", "x"}, "bad pattern \"[z-a]\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const test::CliRun run = test::RunInProcess(c.arguments);
        EXPECT_EQ(run.status, kExitUsage);
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Run 'quorvane-cli --help'"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace quorvane::cli
