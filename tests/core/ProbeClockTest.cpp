#include "check/RunCheck.h"
#include "check/SiteCrawl.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::RecordingSink;
using test::Reply;

// A probe's time limit measures its server, never the program's own work: pages looked into for
// fragments are read while other probes wait on a slow server, and none of those may run out of
// time because of the reading.
TEST(ProbeClock, ReadingPagesNeverRunsDownAProbesTimeLimit)
{
    constexpr int kPages = 8;
    LoopbackServer server;
    std::string page = "<a href=\"slow\">slow</a>";
    for (int i = 0; i < kPages; ++i) {
        const std::string name = "/nul" + std::to_string(i) + ".html";
        page += "<a href=\"" + name.substr(1) + "#x\">" + std::to_string(i) + "</a>";
        // Bytes that are no text at all cost the most to read.
        server.Route(name, Reply::Html(200, "<p id=x>" + std::string(std::size_t{1} << 20, '\0')));
        page += "<a href=\"slow" + std::to_string(i) + "\">s</a>";
        server.Route("/slow" + std::to_string(i), [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            response.set_content("ok", "text/plain");
        });
    }
    server.Route("/page.html", Reply::Html(200, page));
    server.Route("/slow", Reply::Html(200, "ok"));

    CheckOptions options;
    options.jobs = 32;
    options.checkFragments = true;
    options.request.deadline = std::chrono::milliseconds(3000);
    RecordingSink sink;
    const CheckOutcome outcome = RunCheck(server.Url("/page.html"), sink, options, {});
    ASSERT_TRUE(outcome.fetched);
    for (const auto& row : sink.Rows()) {
        if (row.kind == RowKind::Address) {
            EXPECT_EQ(row.state, ProbeState::Alive) << row.text << ": " << row.status << " " << row.why;
        }
    }
}

TEST(ProbeClock, ACrawlsReadingAndRulesNeverRunDownAProbesTimeLimit)
{
    constexpr int kSlow = 8;
    LoopbackServer server;
    // Rules that a matcher which backtracks takes long over, for every address it looks at.
    std::string robots = "User-agent: *\n";
    for (int i = 0; i < 100; ++i) {
        robots += "Disallow: /*" + std::string(400, 'a') + std::to_string(i) + "\n";
    }
    server.Route("/robots.txt", Reply::Text(200, robots));
    std::string start;
    for (int i = 0; i < 4; ++i) {
        start += "<a href=\"big" + std::to_string(i) + ".html\">big</a>";
        // Pages whose markup costs the most to read: one attribute of a few megabytes.
        server.Route("/big" + std::to_string(i) + ".html",
                     Reply::Html(200,
                                 "<a title=\"" + std::string(std::size_t{2} << 20, 'a') + "\" href=\"/" +
                                     std::string(1000, 'a') + "\">x</a>"));
    }
    for (int i = 0; i < kSlow; ++i) {
        start += "<a href=\"slow" + std::to_string(i) + "\">s</a>";
        server.Route("/slow" + std::to_string(i), [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            response.set_content("ok", "text/plain");
        });
    }
    server.Route("/index.html", Reply::Html(200, start));

    CrawlOptions options;
    options.jobs = 32;
    options.request.deadline = std::chrono::milliseconds(3000);
    const CrawlOutcome outcome = CrawlSite(server.Url("/index.html"), options, {});
    ASSERT_TRUE(outcome.fetched);
    EXPECT_EQ(outcome.pages.size(), 5u);
    for (std::size_t i = 0; i < outcome.addresses.Count(); ++i) {
        if (outcome.addresses[i].find("/slow") != std::string_view::npos) {
            EXPECT_EQ(outcome.verdicts[i].state, ProbeState::Alive)
                << outcome.addresses[i] << ": " << outcome.verdicts[i].probe.error;
        }
    }
}

} // namespace
} // namespace quorvane
