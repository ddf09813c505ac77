/*
 * Tests ProbeEngine, which probes a list or a growing source of addresses with a bounded number of
 * jobs and reports each result through a callback, together with its index. The cases check
 * several things: verdicts match single ProbeLink calls; connections are reused within per-host
 * limits and pacing; passing faults and Retry-After answers are repeated within bounds; a request
 * that dies on a reused connection is sent again; and page bodies are kept only when asked. They
 * also check that additions made while the run goes on are probed, that a stop ends the run, and
 * that invalid or excluded redirect targets are not followed.
 */
#include "http/ProbeEngine.h"

#include "http/IsLinkAlive.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::Reply;

// Runs the engine and collects its results by index. The check inside the callback catches any
// index reported twice, and the size of the map then shows whether any index was never reported.
// options is taken by value, so setting jobs does not touch the caller's copy.
std::map<std::size_t, ProbeResult>
ProbeAll(const std::vector<std::string>& addresses, int jobs, ProbeOptions options = {})
{
    std::map<std::size_t, ProbeResult> results;
    options.jobs = jobs;
    ProbeEngine(std::move(options)).Run(addresses, [&results](std::size_t index, const ProbeResult& result) {
        EXPECT_EQ(results.count(index), 0u) << "reported twice: " << index;
        results[index] = result;
    });
    return results;
}

TEST(ProbeEngine, GivesTheVerdictsOfSingleProbes)
{
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "ok"));
    // /gone redirects to a path with no route, /a and /b redirect to each other, and the hop
    // routes form a chain ending at /hop11. From /hop1 that chain is ten redirects, and from /hop0
    // it is eleven.
    server.Route("/moved", Reply::Redirect(301, "/ok"));
    server.Route("/gone", Reply::Redirect(302, "/missing"));
    server.Route("/error", Reply::Html(500, "boom"));
    server.Route("/a", Reply::Redirect(302, "/b"));
    server.Route("/b", Reply::Redirect(302, "/a"));
    for (int i = 0; i < 11; ++i) {
        server.Route("/hop" + std::to_string(i), Reply::Redirect(302, "/hop" + std::to_string(i + 1)));
    }
    server.Route("/hop11", Reply::Html(200, "end"));
    server.RouteStallAfter("/stream", "<p>");
    const std::vector<std::string> addresses = {server.Url("/ok"),
                                                server.Url("/moved"),
                                                server.Url("/gone"),
                                                server.Url("/missing"),
                                                server.Url("/error"),
                                                server.Url("/a"),
                                                server.Url("/hop1"),
                                                server.Url("/hop0"),
                                                server.Url("/stream"),
                                                test::RefusedUrl("/"),
                                                "http://127.0.0.1:bad/",
                                                "mailto:x@y"};
    // For every job count, each field must equal what a lone ProbeLink gives. Running probes side
    // by side must not change any verdict, status, error or final address.
    for (const int jobs : {1, 4, 16}) {
        SCOPED_TRACE(jobs);
        const auto results = ProbeAll(addresses, jobs);
        ASSERT_EQ(results.size(), addresses.size());
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            SCOPED_TRACE(addresses[i]);
            const ProbeResult single = ProbeLink(addresses[i]);
            EXPECT_EQ(results.at(i).alive, single.alive);
            EXPECT_EQ(results.at(i).status, single.status);
            EXPECT_EQ(results.at(i).error, single.error);
            EXPECT_EQ(results.at(i).finalAddress, single.finalAddress);
        }
    }
}

TEST(ProbeEngine, ReusesConnectionsAndKeepsWithinItsLimits)
{
    struct Case
    {
        int jobs;
        int hostConcurrency;
        int limit;
    };
    // Each case's limit is the smaller of jobs and the per-host cap. The first case uses the
    // default cap with more jobs than it allows, the second has fewer jobs than the cap, and the
    // third has a cap below the job count.
    const Case cases[] = {{16, kMaxConnectionsPerHost, kMaxConnectionsPerHost}, {3, 8, 3}, {16, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.jobs) + " jobs, " + std::to_string(c.hostConcurrency) + " per host");
        LoopbackServer server;
        std::atomic<int> inFlight = 0;
        std::atomic<int> mostInFlight = 0;
        server.Route("/slow", [&](const httplib::Request&, httplib::Response& response) {
            // The loop raises mostInFlight to now unless another request has already recorded
            // more. On failure compare_exchange_weak reloads seen, so the loop ends once seen is
            // at least now.
            const int now = ++inFlight;
            int seen = mostInFlight.load();
            while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {
            }
            // The 30 ms sleep keeps requests overlapping, so any concurrency beyond the limit
            // would show in mostInFlight.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            --inFlight;
            response.set_content("<p>small page</p>", "text/html");
        });
        const std::vector<std::string> addresses(40, server.Url("/slow"));
        ProbeOptions options;
        options.policy.hostConcurrency = c.hostConcurrency;
        EXPECT_EQ(ProbeAll(addresses, c.jobs, options).size(), 40u);
        EXPECT_LE(mostInFlight.load(), c.limit);
        // Forty requests over at most limit connections shows that connections are reused.
        EXPECT_LE(server.Connections(), static_cast<std::size_t>(c.limit));
    }
}

TEST(ProbeEngine, StartsOfProbesOfOneServerKeepTheHostIntervalApart)
{
    constexpr auto kInterval = std::chrono::milliseconds(300);
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        LoopbackServer server;
        LoopbackServer other;
        std::mutex mutex;
        std::vector<std::chrono::steady_clock::time_point> arrivals;
        server.Route("/t", [&](const httplib::Request&, httplib::Response& response) {
            const std::lock_guard lock(mutex);
            arrivals.push_back(std::chrono::steady_clock::now());
            response.set_content("ok", "text/plain");
        });
        other.Route("/t", Reply::Html(200, "ok"));
        ProbeOptions options;
        options.policy.hostInterval = kInterval;
        // Requests to the other server are mixed in between, so pacing must apply per host rather
        // than to the run as a whole. Only this server records arrival times.
        const auto results =
            ProbeAll({server.Url("/t"), other.Url("/t"), server.Url("/t"), server.Url("/t"), other.Url("/t")},
                     jobs,
                     options);
        EXPECT_EQ(results.size(), 5u);
        ASSERT_EQ(arrivals.size(), 3u);
        // Arrival at the handler, not departure: the server may take a new connection's first
        // request later than a kept one's (much later under a sanitizer or on a loaded machine),
        // which shortens the gap after it; unpaced, the gaps would be a few milliseconds.
        for (std::size_t i = 1; i < arrivals.size(); ++i) {
            EXPECT_GE(arrivals[i] - arrivals[i - 1], kInterval / 4);
        }
        // Three arrivals mean two paced gaps. Requiring at least one full interval across them
        // still holds when a single gap has been shortened.
        EXPECT_GE(arrivals.back() - arrivals.front(), kInterval);
    }
}

TEST(ProbeEngine, RepeatsAfterPassingFaultsWithABoundedBackOff)
{
    // Each server fails the first two requests its way, then answers 200.
    struct Case
    {
        const char* name;
        int failStatus; // 0: the request times out; -1: the connection closes without an answer
        int retries;
        bool alive;
        int requests;
    };
    // requests counts what the server saw. With two failures and then success, any retry count of
    // 2 or more gives 3 requests, so 504 with 3 retries still stops at 3. One retry gives 2
    // requests that both fail, while 500 and the default of no retries give a single request.
    const Case cases[] = {
        {"503", 503, 2, true, 3},
        {"502", 502, 2, true, 3},
        {"504", 504, 3, true, 3},
        {"time-out", 0, 2, true, 3},
        {"closed without an answer", -1, 2, true, 3},
        {"too few repeats", 503, 1, false, 2},
        {"500 is an answer", 500, 2, false, 1},
        {"no repeats by default", 503, 0, false, 1},
    };
    constexpr auto kWait = std::chrono::milliseconds(50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> calls = 0;
        LoopbackServer server;
        server.Route("/flaky", [&](const httplib::Request&, httplib::Response& response) {
            // Calls 0 and 1 fail, and the third call answers 200.
            if (calls++ >= 2) {
                response.set_content("ok", "text/plain");
            } else if (c.failStatus == 0) {
                // Sleeping 400 ms goes past the 150 ms deadline, so these requests time out.
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            } else {
                response.status = c.failStatus;
            }
        });
        // This server shares the same counter. For its first two requests it returns without
        // answering, which closes the connection. An empty read counts nothing, because the &&
        // stops before calls++.
        test::ScriptedServer closing([&calls](test::ScriptedServer::Connection& connection) {
            if (connection.ReadRequest().empty() || calls++ < 2) {
                return;
            }
            connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            (void)connection.ReadRequest();
        });
        ProbeOptions options;
        options.request.deadline = std::chrono::milliseconds(150);
        // The retry setting is the number of repeats followed by the first wait.
        options.policy.retry = {c.retries, kWait};
        const auto start = std::chrono::steady_clock::now();
        const auto results =
            ProbeAll({c.failStatus < 0 ? closing.Url("/flaky") : server.Url("/flaky")}, 1, options);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results.at(0).alive, c.alive) << results.at(0).error;
        EXPECT_EQ(calls.load(), c.requests);
        const int repeats = c.requests - 1;
        // The back-off waited 50 ms, then 100 ms, and gave up within bounds.
        EXPECT_GE(elapsed, kWait * ((1 << repeats) - 1));
        // The upper bound shows the back-off ends rather than going on.
        EXPECT_LT(elapsed, std::chrono::seconds(5));
    }
}

TEST(ProbeEngine, AsksAgainOnceWhenTheServerSaysWhen)
{
    LoopbackServer server;
    std::atomic<int> busyCalls = 0;
    // Only the first call answers 503 with Retry-After: 1. Every later call gets 200.
    server.Route("/busy-once", [&busyCalls](const httplib::Request&, httplib::Response& response) {
        if (busyCalls++ == 0) {
            response.status = 503;
            response.set_header("Retry-After", "1");
        } else {
            response.set_content("ok", "text/plain");
        }
    });
    // A server that keeps answering 429 is asked exactly twice. The result then keeps the 429
    // status and counts as not alive.
    server.Route("/always-busy", Reply::Html(429, "slow down").With("Retry-After", "1"));
    // Without Retry-After and with the default of no retries, the 503 is taken as the answer after
    // a single request.
    server.Route("/busy-no-hint", Reply::Html(503, "down"));
    const std::vector<std::string> addresses = {
        server.Url("/busy-once"), server.Url("/always-busy"), server.Url("/busy-no-hint")};
    const auto results = ProbeAll(addresses, 4);
    EXPECT_TRUE(results.at(0).alive);
    EXPECT_EQ(results.at(1).status, 429u);
    EXPECT_FALSE(results.at(1).alive);
    EXPECT_EQ(results.at(2).status, 503u);
    EXPECT_EQ(server.Hits("/busy-once"), 2);
    EXPECT_EQ(server.Hits("/always-busy"), 2);
    EXPECT_EQ(server.Hits("/busy-no-hint"), 1);

    // ProbeLink on its own also asks again after Retry-After, so the hits go from 2 to 4.
    busyCalls = 0;
    EXPECT_TRUE(ProbeLink(server.Url("/busy-once")).alive);
    EXPECT_EQ(server.Hits("/busy-once"), 4);
}

// With one job, /ok is still reported after /busy-once, even though the engine has to wait for the
// date the server gave. The timing check shows that it really did wait.
TEST(ProbeEngine, OneJobProbesInOrderWhileABusyServerMakesItWait)
{
    // Retry-After as a date two seconds ahead: libcurl reads it as a wait of one or two seconds.
    LoopbackServer server;
    std::atomic<int> busyCalls = 0;
    server.Route("/busy-once", [&busyCalls](const httplib::Request&, httplib::Response& response) {
        if (busyCalls++ == 0) {
            char date[64];
            // The date is two seconds ahead in UTC, written in the HTTP date format via gmtime_r
            // and strftime.
            const std::time_t due = std::time(nullptr) + 2;
            std::tm utc{};
            gmtime_r(&due, &utc);
            std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &utc);
            response.status = 503;
            response.set_header("Retry-After", date);
        } else {
            response.set_content("ok", "text/plain");
        }
    });
    server.Route("/ok", Reply::Html(200, "ok"));
    std::vector<std::size_t> order;
    ProbeOptions options;
    const auto start = std::chrono::steady_clock::now();
    ProbeEngine(options).Run({server.Url("/busy-once"), server.Url("/ok")},
                             [&order](std::size_t index, const ProbeResult& result) {
                                 EXPECT_TRUE(result.alive);
                                 order.push_back(index);
                             });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(server.Hits("/busy-once"), 2);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST(ProbeEngine, RequestThatDiesOnAReusedConnectionIsSentOnceMoreOnAFreshOne)
{
    // Each connection answers its first request and closes on the next without a word.
    test::ScriptedServer server([](test::ScriptedServer::Connection& connection) {
        if (connection.ReadRequest().empty()) {
            return;
        }
        // After answering, the handler reads the next request and returns without replying, so the
        // connection closes.
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        (void)connection.ReadRequest();
    });
    const std::vector<std::string> addresses = {server.Url("/a"), server.Url("/b"), server.Url("/c")};
    const auto results = ProbeAll(addresses, 1);
    ASSERT_EQ(results.size(), 3u);
    for (const auto& [index, result] : results) {
        EXPECT_TRUE(result.alive) << addresses[index] << ": " << result.error;
    }
    // The first on a new connection; each other one died once on the reused connection.
    EXPECT_EQ(server.Requests(), 5);
    // Five requests over three connections: /a succeeds on the first connection, while /b and /c
    // each die once on a reused connection and then succeed on a new one.
    EXPECT_EQ(server.ConnectionCount(), 3);
}

TEST(ProbeEngine, ServerThatHoldsARequestAndClosesIsNotAskedAgain)
{
    // The second request waits 1.5 s for nothing: the server, not a stale pool, ended it.
    test::ScriptedServer server([](test::ScriptedServer::Connection& connection) {
        if (connection.ReadRequest().empty()) {
            return;
        }
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        // The second request is held for 1.5 s and then the connection closes unanswered. The
        // engine must take this as the server's answer and not send it again, so exactly two
        // requests arrive.
        if (!connection.ReadRequest().empty()) {
            (void)connection.Pause(std::chrono::milliseconds(1500));
        }
    });
    const auto results = ProbeAll({server.Url("/a"), server.Url("/held")}, 1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results.at(0).alive);
    EXPECT_FALSE(results.at(1).alive);
    EXPECT_EQ(results.at(1).error, "The server closed the connection without answering");
    EXPECT_EQ(server.Requests(), 2);
}

TEST(ProbeEngine, KeepsTheHtmlPagesItIsAskedToAndOnlyThose)
{
    LoopbackServer server;
    // The large body is twice the page limit, so only its first 100,000 bytes are kept and
    // pageError is set.
    const std::string large(200'000, 'p');
    server.Route("/page", Reply::Html(200, "<p id=a>page</p>"));
    server.Route("/moved", Reply::Redirect(301, "/page"));
    server.Route("/xhtml", Reply{200, "<p/>", "application/xhtml+xml; charset=utf-8", {}});
    server.Route("/text", Reply::Text(200, "not a page"));
    server.Route("/missing-page", Reply::Html(404, "<p>not found</p>"));
    server.Route("/large", Reply::Html(200, large));
    server.RouteStallAfter("/stalls", "<p>begun", "text/html");
    struct Case
    {
        std::string path;
        bool kept;
        std::string page;
        bool whole;
    };
    // Pages are kept only for HTML content types, including XHTML. A redirect keeps its target's
    // page. Plain text and a 404 keep nothing and report no page error. A page that stalls keeps
    // what arrived, with an error once the 500 ms idle time-out passes.
    const std::vector<Case> cases = {
        {"/page", true, "<p id=a>page</p>", true},
        {"/moved", true, "<p id=a>page</p>", true},
        {"/xhtml", true, "<p/>", true},
        {"/text", false, "", true},
        {"/missing-page", false, "", true},
        {"/large", true, std::string(100'000, 'p'), false},
        {"/stalls", true, "<p>begun", false},
    };
    std::vector<std::string> addresses;
    for (const Case& c : cases) {
        addresses.push_back(server.Url(c.path));
    }
    addresses.push_back(server.Url("/page")); // not asked to keep
    ProbeOptions options;
    // keepsPage is asked by index, so the extra /page at index cases.size() is probed but its page
    // is not kept.
    options.keepsPage = [&](std::size_t index) { return index < cases.size(); };
    options.pageLimit = 100'000;
    options.request.idleTimeout = std::chrono::milliseconds(500);
    // A compressed stream would hold the stalled page's beginning back in the server's compressor.
    options.request.headers = {"Accept-Encoding: identity"};
    for (const int jobs : {1, 8}) {
        SCOPED_TRACE(jobs);
        const auto results = ProbeAll(addresses, jobs, options);
        ASSERT_EQ(results.size(), addresses.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].path);
            const ProbeResult& result = results.at(i);
            EXPECT_EQ(result.pageKept, cases[i].kept);
            EXPECT_TRUE(result.page == cases[i].page) << result.page.size() << " bytes";
            EXPECT_EQ(result.pageError.empty(), cases[i].whole) << result.pageError;
        }
        EXPECT_TRUE(results.at(cases.size()).alive);
        EXPECT_FALSE(results.at(cases.size()).pageKept);
    }
}

TEST(ProbeEngine, ProbesTheAddressesItsHandlerAddsWhileItRuns)
{
    // A tree of addresses on two servers: each result adds two more, until there are 300.
    class GrowingSource final : public ProbeSource
    {
    public:
        // Count is read from the live deque. The test expects all 300 results, so addresses added
        // in the handler must be picked up through Count.
        [[nodiscard]] std::size_t Count() const override { return addresses.size(); }
        [[nodiscard]] std::string_view At(std::size_t index) const override { return addresses[index]; }
        // A deque keeps references to existing elements valid across push_back, so string_views
        // returned by At stay usable while the handler adds more.
        std::deque<std::string> addresses;
    };
    LoopbackServer first;
    LoopbackServer second;
    first.Route("/", Reply::Html(200, "ok"));
    constexpr std::size_t kTotal = 300;
    for (const int jobs : {1, 3, 16}) {
        SCOPED_TRACE(jobs);
        GrowingSource source;
        source.addresses.push_back(first.Url("/?0"));
        std::vector<std::size_t> order;
        ProbeOptions options;
        options.jobs = jobs;
        options.policy.hostConcurrency = 2;
        ProbeEngine(options).Run(source, [&](std::size_t index, const ProbeResult& result) {
            // Even indices go to the first server, whose "/" route answers. Odd ones go to
            // /missing on the second server, which has no routes, so only even indices are alive.
            EXPECT_EQ(result.alive, index % 2 == 0) << source.addresses[index];
            order.push_back(index);
            // Each result adds up to two children, and additions stop once there are 300.
            for (int child = 0; child < 2 && source.addresses.size() < kTotal; ++child) {
                const std::size_t next = source.addresses.size();
                source.addresses.push_back(next % 2 == 0 ? first.Url("/?" + std::to_string(next))
                                                         : second.Url("/missing?" + std::to_string(next)));
            }
        });
        ASSERT_EQ(order.size(), kTotal);
        std::vector<std::size_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < kTotal; ++i) {
            ASSERT_EQ(sorted[i], i);
        }
        // With a single job, results must arrive in index order, breadth first through the growing
        // tree.
        if (jobs == 1) {
            EXPECT_EQ(order, sorted);
        }
    }
}

TEST(ProbeEngine, StopEndsTheRunWithoutReportingTheRest)
{
    // The stop comes from another thread while both stalled probes wait, or from the handler of the
    // quick probe while the stalled ones still have to be looked at in the same round.
    for (const bool stopFromHandler : {false, true}) {
        SCOPED_TRACE(stopFromHandler ? "stop from the handler" : "stop from another thread");
        LoopbackServer server;
        server.RouteStall("/stall");
        server.Route("/ok", Reply::Html(200, "ok"));
        std::stop_source stop;
        ProbeOptions options;
        options.stopToken = stop.get_token();
        std::map<std::size_t, ProbeResult> results;
        std::atomic<bool> okReported = false;
        std::jthread stopper([&] {
            if (stopFromHandler) {
                return;
            }
            // The stopper waits until /ok has been reported and both stalled requests have reached
            // the server. Only then does it request the stop.
            while (!okReported || server.Hits("/stall") < 2) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            stop.request_stop();
        });
        const std::vector<std::string> addresses = {
            server.Url("/ok"), server.Url("/stall"), server.Url("/stall")};
        options.jobs = 4;
        ProbeEngine(options).Run(addresses, [&](std::size_t index, const ProbeResult& result) {
            results[index] = result;
            // okReported becomes true once index 0 has been reported and stays true.
            okReported = okReported || index == 0;
            if (stopFromHandler && index == 0) {
                stop.request_stop();
            }
        });
        // Only the /ok result may be reported; neither stalled probe may report anything after the
        // stop.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results.at(0).alive);
    }
}

TEST(ProbeEngine, RedirectToAnAddressThatIsNotValidIsBroken)
{
    // The targets are a host containing a control byte, an ftp address, a javascript address, an
    // http address with no host, and an empty string.
    const std::vector<std::string> locations = {
        "http://a\x1b[31mRED:port/ok", "ftp://127.0.0.1/file", "javascript:alert(1)", "http://", ""};
    // Each request's path is the index of the Location it gets.
    test::ScriptedServer server([&locations](test::ScriptedServer::Connection& connection) {
        for (std::string line = connection.ReadRequest(); !line.empty(); line = connection.ReadRequest()) {
            // A request line such as "GET /3 HTTP/1.1" gives 3: stoul reads the digits after the
            // first '/' and stops at the space.
            const std::size_t index = std::stoul(line.substr(line.find('/') + 1));
            connection.Send("HTTP/1.1 302 Found\r\nLocation: " + locations[index] +
                            "\r\nContent-Length: 0\r\n\r\n");
        }
    });
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        addresses.push_back(server.Url("/" + std::to_string(i)));
    }
    const auto results = ProbeAll(addresses, 4);
    ASSERT_EQ(results.size(), addresses.size());
    for (const auto& [index, result] : results) {
        SCOPED_TRACE(locations[index]);
        EXPECT_EQ(result.verdict, Verdict::Broken);
        // The 302 is not reported as the status. An invalid target is reported as an error with
        // status 0.
        EXPECT_EQ(result.status, 0u);
        EXPECT_TRUE(result.error.starts_with("The server redirected to an address that is not valid"))
            << result.error;
    }
}

TEST(ProbeEngine, RedirectToAnAddressTheRunKeepsOutIsNotFollowed)
{
    LoopbackServer server;
    server.Route("/moved", Reply::Redirect(302, "/private/page"));
    server.Route("/twice", Reply::Redirect(301, "/moved"));
    server.Route("/private/page", Reply::Html(200, "secret"));
    ProbeOptions options;
    // admitsHop rejects any address containing /private/. From /twice, that is the second hop,
    // reached through /moved.
    options.admitsHop = [](const std::string& address) {
        return address.find("/private/") == std::string::npos;
    };
    const auto results = ProbeAll({server.Url("/twice"), server.Url("/moved")}, 2, options);
    ASSERT_EQ(results.size(), 2u);
    for (const auto& [index, result] : results) {
        // Both probes end as Excluded. The status is the 302 of the last redirect, and
        // finalAddress is the withheld target, which the server never receives a request for.
        EXPECT_EQ(result.verdict, Verdict::Excluded);
        EXPECT_EQ(result.status, 302u);
        EXPECT_EQ(result.finalAddress, server.Url("/private/page"));
    }
    EXPECT_EQ(server.Hits("/moved"), 2);
    EXPECT_EQ(server.Hits("/private/page"), 0);
}

TEST(ProbeEngine, ProbeReadsNoBodyUnlessItKeepsThePage)
{
    // A compressed body that is announced and then held back: the status says all a probe needs.
    test::ScriptedServer held([](test::ScriptedServer::Connection& connection) {
        if (connection.ReadRequest().empty()) {
            return;
        }
        // The headers announce 100 bytes of compressed body, but only two bytes follow before the
        // server goes silent.
        connection.Send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n"
                        "Content-Length: 100\r\n\r\n\x1f\x8b");
        (void)connection.Pause(std::chrono::seconds(60));
    });
    LoopbackServer server;
    server.Route("/page", Reply::Html(200, "<p>page</p>"));
    server.Route("/kept", Reply::Html(200, "<p>kept</p>"));
    ProbeOptions options;
    // Only index 1 keeps its page, so the held address at index 2 is judged by its status alone.
    options.keepsPage = [](std::size_t index) { return index == 1; };
    const auto begun = std::chrono::steady_clock::now();
    const auto results = ProbeAll({server.Url("/page"), server.Url("/kept"), held.Url("/held")}, 3, options);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results.at(2).alive) << results.at(2).error;
    // Well within the 30 s that the server's silence would take to end it.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
    EXPECT_EQ(results.at(1).page, "<p>kept</p>");
    // Only the probe that reads its page asks for a compressed one.
    EXPECT_EQ(server.LastRequest("/page").headers.count("Accept-Encoding"), 0u);
    EXPECT_EQ(server.LastRequest("/kept").headers.count("Accept-Encoding"), 1u);
}

} // namespace
} // namespace quorvane
