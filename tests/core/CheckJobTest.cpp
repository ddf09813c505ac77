/*
 * Runs whole checks with RunCheck against a loopback site and compares what a RecordingSink
 * recorded: the rows, their images, the order of its calls, and the counts in the returned
 * outcome. RowsOf turns each recorded row into its text and the image ImageOf picks for its kind
 * and state. ExpectedRow's equality and PrintTo let gtest compare and print lists of them. Most
 * tests run once with one job and again with many, so the row list must not depend on how probes
 * are spread over threads. Server hit counts show which documents were actually requested.
 */
#include "check/ListImage.h"
#include "check/MarkerTexts.h"
#include "check/RunCheck.h"
#include "reader/LocalFiles.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::RecordingSink;
using test::Reply;

// One list row as the check should show it: its text and the image chosen for it.
struct ExpectedRow
{
    std::string text;
    ListImage image;
};

std::vector<ExpectedRow> RowsOf(const RecordingSink& sink)
{
    std::vector<ExpectedRow> rows;
    for (const auto& row : sink.Rows()) {
        rows.push_back({row.text, ImageOf(row.kind, row.state)});
    }
    return rows;
}

bool operator==(const ExpectedRow& a, const ExpectedRow& b)
{
    return a.text == b.text && a.image == b.image;
}

// Lets gtest print a row in failure messages, with the image shown as its number.
void PrintTo(const ExpectedRow& row, std::ostream* out)
{
    *out << '"' << row.text << "\" " << static_cast<int>(row.image);
}

// A small site: pages with links only, images only, both, neither; some targets missing.
class CheckJobTest : public testing::Test
{
protected:
    // gtest builds a new fixture for each test, so these routes and the server's hit counts start
    // fresh every time. Paths with no route, such as missing.html or missing.gif, come out broken.
    CheckJobTest()
    {
        m_server.Route("/both.html",
                       Reply::Html(200,
                                   "<a href=\"ok.html\">ok</a> <a href=\"missing.html\">gone</a>"
                                   "<img src=\"logo.gif\"><img src=\"ok.html\"> <a href=\"moved\">m</a>"));
        m_server.Route("/links.html", Reply::Html(200, "<a href='ok.html'>ok</a>"));
        m_server.Route("/images.html", Reply::Html(200, "<img src=\"missing.gif\">"));
        m_server.Route("/plain.html", Reply::Html(200, "<p>Nothing to follow here.</p>"));
        m_server.Route("/ok.html", Reply::Html(200, "ok"));
        m_server.Route("/logo.gif", Reply{200, "GIF89a", "image/gif", {}});
        m_server.Route("/moved", Reply::Redirect(301, "/ok.html"));
    }

    std::string Url(const std::string& path) const { return m_server.Url(path); }

    LoopbackServer m_server;
};

TEST_F(CheckJobTest, RowsAndMarksFollowThePage)
{
    struct Case
    {
        const char* page;
        std::vector<ExpectedRow> rows;
    };
    // In /both.html the moved link sits after the images in the markup but is listed among the
    // links, and its 301 counts as alive. The separator row appears only when both blocks have
    // rows. A page with neither block gets one heading row, and an unreachable page gets one
    // failure row.
    const std::vector<Case> cases = {
        {"/both.html",
         {{std::string(kLinksHeading), ListImage::Heading},
          {Url("/ok.html"), ListImage::Address},
          {Url("/missing.html"), ListImage::Broken},
          {Url("/moved"), ListImage::Address},
          {std::string(kSeparator), ListImage::None},
          {std::string(kImagesHeading), ListImage::Heading},
          {Url("/logo.gif"), ListImage::Address},
          {Url("/ok.html"), ListImage::Address}}},
        {"/links.html",
         {{std::string(kLinksHeading), ListImage::Heading}, {Url("/ok.html"), ListImage::Address}}},
        {"/images.html",
         {{std::string(kImagesHeading), ListImage::Heading}, {Url("/missing.gif"), ListImage::Broken}}},
        {"/plain.html", {{std::string(kNoLinksOrImages), ListImage::Heading}}},
        {"/nowhere.html", {{std::string(kUnableToGetLinks), ListImage::Failure}}},
    };
    for (const int jobs : {1, 16}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.page) + " jobs " + std::to_string(jobs));
            RecordingSink sink;
            CheckOptions options;
            options.jobs = jobs;
            const CheckOutcome outcome = RunCheck(Url(c.page), sink, options, {});
            EXPECT_EQ(RowsOf(sink), c.rows);
            EXPECT_EQ(outcome.address, Url(c.page));
            EXPECT_FALSE(outcome.stopped);
        }
    }
}

TEST_F(CheckJobTest, LocalSiteIsReadAndJudgedOnDiskBesideItsWebLinks)
{
    test::TempFolder site;
    // The start address is the docs folder, yet it is fetched as a page. Relative links resolve
    // against docs/, while /about/ and /img/logo.png resolve against localRoot.
    const std::filesystem::path start =
        site.Write("docs/index.html",
                   "<a href=\"guide.html\">g</a><a href=\"" + Url("/missing.html") +
                       "\">web</a><a href=\"/about/\">a</a><a href=\"gone.html\">x</a>"
                       "<a href=\"guide.html#part\">g</a><a href=\"" +
                       Url("/ok.html") + "\">web</a><img src=\"/img/logo.png\">");
    site.Write("docs/guide.html", "guide");
    site.Write("about/index.html", "about");
    const std::string root = FileAddressOf(site.Path()) + "/";
    // Three rows are broken: the missing web page, docs/gone.html and img/logo.png, none of which
    // was written. about/ is alive with only about/index.html written, and the fragment stays in
    // the guide row's text.
    const std::vector<ExpectedRow> rows = {
        {std::string(kLinksHeading), ListImage::Heading},
        {root + "docs/guide.html", ListImage::Address},
        {Url("/missing.html"), ListImage::Broken},
        {root + "about/", ListImage::Address},
        {root + "docs/gone.html", ListImage::Broken},
        {root + "docs/guide.html#part", ListImage::Address},
        {Url("/ok.html"), ListImage::Address},
        {std::string(kSeparator), ListImage::None},
        {std::string(kImagesHeading), ListImage::Heading},
        {root + "img/logo.png", ListImage::Broken},
    };
    for (const int jobs : {1, 16}) {
        SCOPED_TRACE(jobs);
        RecordingSink sink;
        CheckOptions options;
        options.jobs = jobs;
        options.readsLocalFiles = true;
        options.localRoot = root;
        const CheckOutcome outcome = RunCheck(FileAddressOf(start.parent_path()), sink, options, {});
        EXPECT_TRUE(outcome.fetched);
        EXPECT_EQ(RowsOf(sink), rows);
        EXPECT_EQ(outcome.brokenCount, 3u);
        if (jobs == 1) {
            // One job marks the rows in order, whether read from disk or requested.
            std::vector<std::string> marks;
            for (const std::string& call : sink.Calls()) {
                if (call.starts_with("mark ")) {
                    marks.push_back(call);
                }
            }
            // Mark numbers are row indices. Rows 1 to 6 are the links, 7 the separator, 8 the
            // images heading and 9 the image, so headings and the separator get no mark.
            EXPECT_EQ(marks,
                      (std::vector<std::string>{
                          "mark 1", "mark 2", "mark 3", "mark 4", "mark 5", "mark 6", "mark 9"}));
        }
    }
    // Without leave to read the disk, a file: address is no page to check.
    RecordingSink sink;
    EXPECT_FALSE(RunCheck(FileAddressOf(start), sink, {}, {}).fetched);
}

TEST_F(CheckJobTest, APageWithMoreAddressesThanTheLimitIsCheckedUpToItAndSaysSo)
{
    // Addresses count in page order across both blocks. ok.html, ok.html#again and logo.gif fill
    // the limit of 3, and a fragment makes a separate address. So missing.html, moved and
    // other.gif are not listed, and the two whose hits are checked get no request.
    m_server.Route("/many.html",
                   Reply::Html(200,
                               "<a href=ok.html>1</a><a href=ok.html#again>1</a><img src=logo.gif>"
                               "<a href=missing.html>2</a><a href=moved>3</a><img src=other.gif>"));
    RecordingSink sink;
    CheckOptions options;
    options.jobs = 4;
    options.maxAddresses = 3;
    const CheckOutcome outcome = RunCheck(Url("/many.html"), sink, options, {});
    const std::vector<ExpectedRow> rows = {
        {std::string(kLinksHeading), ListImage::Heading},
        {Url("/ok.html"), ListImage::Address},
        {Url("/ok.html#again"), ListImage::Address},
        {std::string(kSeparator), ListImage::None},
        {std::string(kImagesHeading), ListImage::Heading},
        {Url("/logo.gif"), ListImage::Address},
        {"The page has more than 3 addresses; only the first 3 are listed.", ListImage::Heading},
    };
    EXPECT_EQ(RowsOf(sink), rows);
    EXPECT_EQ(sink.Rows().back().kind, RowKind::Notice);
    EXPECT_EQ(m_server.Hits("/missing.html") + m_server.Hits("/other.gif"), 0);
}

TEST_F(CheckJobTest, ListIsEmptiedOnceRightBeforeTheFirstRowAfterTheWait)
{
    RecordingSink sink;
    (void)RunCheck(Url("/links.html"), sink, {}, {});
    // The sink is told to wait, then ready, then the list is removed once, just before the first
    // append. mark 1 names the address row after the heading. A remove anywhere else would break
    // this exact sequence.
    const std::vector<std::string> expected = {
        "wait", "ready", "remove", "append Links Detected:", "append " + Url("/ok.html"), "mark 1"};
    EXPECT_EQ(sink.Calls(), expected);
}

TEST_F(CheckJobTest, NothingIsProbedWhenThereIsNothingToProbe)
{
    // A page that cannot be fetched and a page with nothing to follow both probe nothing, and only
    // the second counts as fetched. Because the fixture is fresh, any hit on ok.html would have
    // come from this test.
    for (const char* page : {"/nowhere.html", "/plain.html"}) {
        RecordingSink sink;
        const CheckOutcome outcome = RunCheck(Url(page), sink, {}, {});
        EXPECT_EQ(outcome.probedCount, 0u);
        EXPECT_EQ(outcome.fetched, std::string(page) == "/plain.html");
    }
    EXPECT_EQ(m_server.Hits("/ok.html"), 0);
}

TEST_F(CheckJobTest, EachDocumentIsRequestedOnceAndMarksEveryRowOfIt)
{
    // One document under three rows: in both blocks, and with two fragments.
    m_server.Route(
        "/twice.html",
        Reply::Html(200,
                    "<a href=\"gone.png\">x</a><a href=\"ok.html#top\">t</a><a href=\"ok.html#end\">e</a>"
                    "<img src=\"gone.png\">"));
    // Both runs share the server, so hits are measured as the rise over the counts taken before
    // each run.
    for (const int jobs : {1, 8}) {
        SCOPED_TRACE(jobs);
        const int goneBefore = m_server.Hits("/gone.png");
        const int okBefore = m_server.Hits("/ok.html");
        RecordingSink sink;
        CheckOptions options;
        options.jobs = jobs;
        const CheckOutcome outcome = RunCheck(Url("/twice.html"), sink, options, {});
        const auto rows = sink.Rows();
        // The seven rows are: heading, gone.png, ok.html#top, ok.html#end, separator, images
        // heading, gone.png. Rows 1 and 6 share one request, as do rows 2 and 3.
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[1].state, ProbeState::Broken);
        EXPECT_EQ(rows[2].state, ProbeState::Alive);
        EXPECT_EQ(rows[3].state, ProbeState::Alive);
        EXPECT_EQ(rows[6].state, ProbeState::Broken);
        EXPECT_EQ(outcome.brokenCount, 2u);
        EXPECT_EQ(m_server.Hits("/gone.png") - goneBefore, 1);
        EXPECT_EQ(m_server.Hits("/ok.html") - okBefore, 1);
        if (jobs == 1) {
            // One job marks strictly in row order.
            const auto calls = sink.Calls();
            // With one job the last four calls are the marks.
            const std::vector<std::string> marks(calls.end() - 4, calls.end());
            EXPECT_EQ(marks, (std::vector<std::string>{"mark 1", "mark 2", "mark 3", "mark 6"}));
        }
    }
}

TEST_F(CheckJobTest, FilteredRowsAreListedAsExcludedAndNeverRequested)
{
    // /both.html lists ok.html, missing.html and moved as links, logo.gif and ok.html as images.
    struct Case
    {
        std::vector<std::string> include;
        std::vector<std::string> exclude;
        std::vector<ProbeState> states; // of the five address rows, in list order
    };
    using enum ProbeState;
    // The address rows are ok.html, missing.html, moved, logo.gif, ok.html. With include \.html$
    // and exclude ok, only missing.html is left, and it is broken. moved fails the include because
    // it has no .html ending.
    const Case cases[] = {
        {{}, {"missing"}, {Alive, Excluded, Alive, Alive, Alive}},
        {{"\\.gif$"}, {}, {Excluded, Excluded, Excluded, Alive, Excluded}},
        {{"\\.html$"}, {"ok"}, {Excluded, Broken, Excluded, Excluded, Excluded}},
    };
    for (const int jobs : {1, 8}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.include) + testing::PrintToString(c.exclude));
            // Each case gets its own server so that hit counts start at zero and can be compared
            // with 0 or 1.
            LoopbackServer server;
            server.Route("/both.html",
                         Reply::Html(200,
                                     "<a href=\"ok.html\">ok</a> <a href=\"missing.html\">gone</a>"
                                     "<img src=\"logo.gif\"><img src=\"ok.html\"> <a href=\"moved\">m</a>"));
            server.Route("/ok.html", Reply::Html(200, "ok"));
            server.Route("/logo.gif", Reply{200, "GIF89a", "image/gif", {}});
            server.Route("/moved", Reply::Redirect(301, "/ok.html"));
            CheckOptions options;
            options.jobs = jobs;
            for (const auto& pattern : c.include) {
                ASSERT_TRUE(options.filter.Include(pattern));
            }
            for (const auto& pattern : c.exclude) {
                ASSERT_TRUE(options.filter.Exclude(pattern));
            }
            RecordingSink sink;
            const CheckOutcome outcome = RunCheck(server.Url("/both.html"), sink, options, {});
            std::vector<ProbeState> states;
            std::size_t excluded = 0;
            for (const auto& row : sink.Rows()) {
                if (row.kind == RowKind::Address) {
                    states.push_back(row.state);
                    excluded += row.state == Excluded ? 1 : 0;
                }
            }
            EXPECT_EQ(states, c.states);
            EXPECT_EQ(outcome.excludedCount, excluded);
            // Every address row is either excluded or probed, so the two counts add up to the five
            // address rows.
            EXPECT_EQ(outcome.probedCount, states.size() - excluded);
            // An excluded address is never requested, unless another row names the same document.
            const auto rowState = [&](std::size_t row) { return c.states[row]; };
            EXPECT_EQ(server.Hits("/missing.html"), rowState(1) == Excluded ? 0 : 1);
            EXPECT_EQ(server.Hits("/logo.gif"), rowState(3) == Excluded ? 0 : 1);
            // missing.html, moved and logo.gif each appear in only one row, so each hit count
            // follows that row's state alone.
            EXPECT_EQ(server.Hits("/moved"), rowState(2) == Excluded ? 0 : 1);
        }
    }
}

TEST_F(CheckJobTest, CookiesOfThePageReachItsProbes)
{
    // The page hands out a session cookie; the members' page refuses visitors without it.
    m_server.Route("/lobby.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "session=42; Path=/");
        response.set_content("<a href=\"members.html\">members</a>", "text/html");
    });
    m_server.Route("/members.html", [](const httplib::Request& request, httplib::Response& response) {
        response.status =
            request.get_header_value("Cookie").find("session=42") == std::string::npos ? 403 : 200;
    });
    // Both counts must hold with one job and with eight.
    for (const int jobs : {1, 8}) {
        RecordingSink sink;
        CheckOptions options;
        options.jobs = jobs;
        const CheckOutcome outcome = RunCheck(Url("/lobby.html"), sink, options, {});
        EXPECT_EQ(outcome.brokenCount, 0u);
        EXPECT_EQ(outcome.probedCount, 1u);
    }
}

TEST_F(CheckJobTest, TypedAddressIsNormalised)
{
    RecordingSink sink;
    const std::string typed = "  " + Url("/links.html").substr(std::string("http://").size()) + " ";
    const CheckOutcome outcome = RunCheck(typed, sink, {}, {});
    EXPECT_EQ(outcome.address, Url("/links.html"));
    EXPECT_TRUE(outcome.fetched);
}

TEST_F(CheckJobTest, StoppedJobReturnsAtOnceAndWritesNothingMore)
{
    m_server.RouteStall("/stall");
    m_server.Route("/slow.html",
                   Reply::Html(200, "<a href=\"ok.html\">a</a><a href=\"stall\">b</a><a href=\"x\">c</a>"));
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        RecordingSink sink;
        std::stop_source stop;
        CheckOptions options;
        options.jobs = jobs;
        const int stallsBefore = m_server.Hits("/stall");
        std::jthread job([&] { (void)RunCheck(Url("/slow.html"), sink, options, stop.get_token()); });
        // Wait until the probe of the stalled address is under way.
        while (m_server.Hits("/stall") == stallsBefore) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto start = std::chrono::steady_clock::now();
        stop.request_stop();
        job.join();
        // Returning within two seconds of the stop shows that the stalled probe was cut short
        // rather than waited out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // Nothing was marked for the stalled probe that the stop cut short.
        const auto rows = sink.Rows();
        // The rows are the heading, ok.html, stall and x, so row 2 is the stalled link.
        ASSERT_EQ(rows.size(), 4u) << testing::PrintToString(sink.Calls());
        EXPECT_EQ(rows[2].probed, false);
        const auto callsAtReturn = sink.Calls().size();
        // A further 200 ms with no new calls shows that nothing keeps writing to the sink after
        // RunCheck has returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(sink.Calls().size(), callsAtReturn);
    }
}

TEST_F(CheckJobTest, StopDuringTheFetchWritesNoRowsAtAll)
{
    m_server.RouteStall("/stall");
    RecordingSink sink;
    std::stop_source stop;
    {
        // The thread from StopOnNextHit is joined when the block ends, before the calls are
        // compared. Only wait and ready may have been recorded: no remove and no row.
        const std::jthread stopper = m_server.StopOnNextHit("/stall", stop);
        (void)RunCheck(Url("/stall"), sink, {}, stop.get_token());
    }
    EXPECT_EQ(sink.Calls(), (std::vector<std::string>{"wait", "ready"}));
}

} // namespace
} // namespace quorvane
