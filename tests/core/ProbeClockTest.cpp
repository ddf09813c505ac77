#include "check/RunCheck.h"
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

} // namespace
} // namespace quorvane
