/*
 * Drives RecheckRows against a loopback HTTP server, recording through MarkSink the state and
 * probe details it sets on existing rows. The first test covers alive, broken, blocked and
 * excluded rows, rows that share one document, and the outcome counts. The second stops a re-check
 * while its only request is held and checks that nothing was marked.
 */
#include "check/RecheckRows.h"

#include "check/ResultsSink.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::Reply;

// What a re-check marked, by row; it writes no rows of its own.
class MarkSink : public ResultsSink
{
public:
    struct Mark
    {
        ProbeState state;
        unsigned status;
        std::string finalAddress;
    };

    // Row writes are only counted, so a test can require that a re-check never clears or appends
    // rows.
    void RemoveAllRows() override { ++writes; }
    void AppendRow(const std::string&, RowKind) override { ++writes; }
    void SetRowState(std::size_t row, ProbeState state, const ProbeResult& probe) override
    {
        // The lock lets marks arrive from more than one thread when several jobs run at once.
        const std::lock_guard lock(mutex);
        marks[row] = {state, probe.status, probe.finalAddress};
    }

    std::mutex mutex;
    std::map<std::size_t, Mark> marks;
    int writes = 0;
};

TEST(RecheckRowsTest, MarksTheRowsInPlaceRequestingEachDocumentOnce)
{
    LoopbackServer server;
    server.Route("/back.html", Reply::Html(200, "back"));
    server.Route("/robots.html", Reply::Html(999, "no robots"));
    // Rows 3 and 5 name the same document, one with a fragment, so it is fetched once and both
    // rows take its result. The 999 reply marks row 9 Blocked rather than Broken.
    const std::vector<RecheckRow> rows = {
        {3, server.Url("/back.html")},
        {5, server.Url("/back.html#part")},
        {8, server.Url("/still-missing.html")},
        {9, server.Url("/robots.html")},
        {12, server.Url("/excluded.html")},
    };
    CheckOptions options;
    options.jobs = 4;
    // The filter drops row 12 before any request, so it is marked Excluded but not probed, leaving
    // four probed out of five.
    ASSERT_TRUE(options.filter.Exclude("excluded"));
    MarkSink sink;
    const CheckOutcome outcome = RecheckRows(rows, sink, options, std::stop_token());

    EXPECT_EQ(sink.writes, 0);
    ASSERT_EQ(sink.marks.size(), 5U);
    EXPECT_EQ(sink.marks[3].state, ProbeState::Alive);
    EXPECT_EQ(sink.marks[5].state, ProbeState::Alive);
    // The fragment is the row's own, not a redirect.
    EXPECT_EQ(sink.marks[5].finalAddress, server.Url("/back.html#part"));
    EXPECT_EQ(sink.marks[8].state, ProbeState::Broken);
    EXPECT_EQ(sink.marks[8].status, 404U);
    EXPECT_EQ(sink.marks[9].state, ProbeState::Blocked);
    EXPECT_EQ(sink.marks[12].state, ProbeState::Excluded);
    EXPECT_EQ(server.Hits("/back.html"), 1);
    EXPECT_EQ(server.Hits("/excluded.html"), 0);
    EXPECT_EQ(outcome.probedCount, 4U);
    EXPECT_EQ(outcome.brokenCount, 1U);
    EXPECT_EQ(outcome.blockedCount, 1U);
    EXPECT_EQ(outcome.excludedCount, 1U);
    EXPECT_FALSE(outcome.stopped);
}

TEST(RecheckRowsTest, AStopLeavesUnansweredRowsUnmarked)
{
    LoopbackServer server;
    server.RouteStall("/held.html");
    MarkSink sink;
    std::stop_source stop;
    // The stop is requested as soon as the server sees the held request, so the row never gets an
    // answer.
    const std::jthread stopper = server.StopOnNextHit("/held.html", stop);
    const CheckOutcome outcome =
        RecheckRows({{1, server.Url("/held.html")}}, sink, CheckOptions(), stop.get_token());
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(sink.marks.empty());
    // Releases the held request so the server is no longer waiting on it.
    server.ReleaseStalls();
}

} // namespace
} // namespace quorvane
