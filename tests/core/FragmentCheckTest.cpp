/*
 * Tests fragment checking at two levels. FragmentProblem takes a fragment as written in an
 * address, the targets found in its page and any error that cut the page short. It returns an
 * empty string when the fragment is fine, or else the reason shown to the user. The fixture's
 * loopback server then serves a page whose links point into a few documents. RunCheck, with
 * fragment checking on, must mark each address row alive or broken in page order, at one job and
 * at eight, while fetching the shared document only once.
 */
#include "check/FragmentCheck.h"

#include "check/RunCheck.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::RecordingSink;
using test::Reply;

TEST(FragmentCheck, ProblemSaysWhichNameIsMissingUnlessABrowserWouldFindIt)
{
    // Targets are held already decoded, so the second one is the UTF-8 form that an escaped
    // fragment must decode to before it can match.
    const FragmentTargets targets = {"intro", "Caf\xC3\xA9", "a b"};
    struct Case
    {
        std::string fragment;
        std::string pageError;
        std::string problem;
    };
    // An empty fragment and top in any case pass without a target. An escaped fragment matches
    // once decoded. Other matching is exact, so Intro and caf fail. The problem quotes the decoded
    // name unless decoding would give a control character or invalid UTF-8.
    const Case cases[] = {
        {"intro", "", ""},
        {"Intro", "", "no element with id \"Intro\""},
        {"", "", ""},
        {"top", "", ""},
        {"ToP", "", ""},
        {"%74op", "", ""},
        {"Caf%C3%A9", "", ""},
        {"caf%C3%A9", "", "no element with id \"caf\xC3\xA9\""},
        {"a%20b", "", ""},
        {"missing", "", "no element with id \"missing\""},
        // A control character or a byte that is no UTF-8 is shown as the address writes it.
        {"%0Aevil", "", "no element with id \"%0Aevil\""},
        {"%FF", "", "no element with id \"%FF\""},
        {"%C2%9B2J", "", "no element with id \"%C2%9B2J\""},
        // What the part read holds is there; what it lacks may come later.
        {"intro", "cut short", ""},
        {"later", "cut short", "the page could not be read whole to look for \"later\": cut short"},
    };
    // The fragment is streamed after a failure so the failing case can be found among the fifteen.
    for (const Case& c : cases) {
        EXPECT_EQ(FragmentProblem(c.fragment, targets, c.pageError), c.problem) << c.fragment;
    }
}

// A page whose links point into one document many times, and into a few others.
class FragmentCheckRunTest : public testing::Test
{
protected:
    // Routes the document that fragments point into, including an id hidden in a comment; an
    // image, which cannot hold fragment targets; a page that sends its start and then stalls; and
    // the linking page. The links appear in the order that the expected rows follow.
    FragmentCheckRunTest()
    {
        m_server.Route("/doc.html",
                       Reply::Html(200,
                                   "<h2 id=intro>Intro</h2><a name=old></a><p id=\"caf&eacute;\">"
                                   "<!-- <p id=missing> -->"));
        m_server.Route("/picture.png", Reply{200, "\x89PNG", "image/png", {}});
        // The stalled page yields early before it stops. A fragment in the part already read
        // passes, and one not yet seen fails with the read error.
        m_server.RouteStallAfter("/stalls.html", "<p id=early>begun", "text/html");
        m_server.Route("/page.html",
                       Reply::Html(200,
                                   "<a href=doc.html#intro>1</a><a href=doc.html#old>2</a>"
                                   "<a href=doc.html#missing>3</a><a href=doc.html#>4</a>"
                                   "<a href=doc.html#TOP>5</a><a href=doc.html#caf\xC3\xA9>6</a>"
                                   "<a href=doc.html#Intro>7</a><a href=picture.png#x>8</a>"
                                   "<a href=gone.html#x>9</a><a href=stalls.html#early>10</a>"
                                   "<a href=stalls.html#later>11</a>"
                                   // Into a document probed before, after other documents.
                                   "<img src=doc.html#nowhere>"));
    }

    LoopbackServer m_server;
};

TEST_F(FragmentCheckRunTest, RowIsBrokenWhenItsFragmentNamesNothingInItsPage)
{
    struct Expected
    {
        ProbeState state;
        unsigned status;
        std::string why; // how it starts
    };
    using enum ProbeState;
    // One row per link of page.html in page order. The picture row passes although it carries a
    // fragment, and the 404 row for gone.html is expected to carry no why text.
    const std::vector<Expected> expected = {
        {Alive, 200, ""},
        {Alive, 200, ""},
        {Broken, 200, "no element with id \"missing\""},
        {Alive, 200, ""},
        {Alive, 200, ""},
        {Alive, 200, ""},
        {Broken, 200, "no element with id \"Intro\""},
        {Alive, 200, ""},
        {Broken, 404, ""},
        {Alive, 200, ""},
        {Broken, 200, "the page could not be read whole to look for \"later\": "},
        {Broken, 200, "no element with id \"nowhere\""},
    };
    // The same check runs on one job and on eight. The rows must come out in the same page order
    // either way.
    for (const int jobs : {1, 8}) {
        SCOPED_TRACE(jobs);
        // The fixture's server lives across both runs, so its hit count is read before each run
        // and compared as a difference.
        const int docHitsBefore = m_server.Hits("/doc.html");
        RecordingSink sink;
        CheckOptions options;
        options.jobs = jobs;
        options.checkFragments = true;
        // A short idle limit ends the read of the stalled page quickly, producing the cut-short
        // error that the row for later expects.
        options.request.idleTimeout = std::chrono::milliseconds(500);
        // A compressed stream would hold the stalled page's beginning back in the server's compressor.
        options.request.headers = {"Accept-Encoding: identity"};
        const CheckOutcome outcome = RunCheck(m_server.Url("/page.html"), sink, options, {});
        std::vector<RecordingSink::Row> rows;
        for (const RecordingSink::Row& row : sink.Rows()) {
            // Only address rows are compared; the sink's other row kinds are skipped.
            if (row.kind == RowKind::Address) {
                rows.push_back(row);
            }
        }
        ASSERT_EQ(rows.size(), expected.size()) << testing::PrintToString(sink.Calls());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].text);
            EXPECT_EQ(rows[i].state, expected[i].state);
            EXPECT_EQ(rows[i].status, expected[i].status);
            // Why texts are matched by their start only, since the error text after the colon is
            // not pinned down. The next check still keeps an expected empty why from passing on a
            // non-empty one.
            EXPECT_TRUE(rows[i].why.starts_with(expected[i].why)) << rows[i].why;
            EXPECT_EQ(rows[i].why.empty(), expected[i].why.empty()) << rows[i].why;
        }
        // Five broken rows: missing, Intro, gone.html, later and nowhere.
        EXPECT_EQ(outcome.brokenCount, 5u);
        // One request for the document, however many fragments point into it.
        EXPECT_EQ(m_server.Hits("/doc.html") - docHitsBefore, 1);
    }
}

} // namespace
} // namespace quorvane
