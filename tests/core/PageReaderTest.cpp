/*
 * Tests the PageReader base class in two parts. First, Run's loop over the NextAddress, HasMore
 * and OnPageFetched hooks, and what a fetch leaves in failed, errorText, statusText, pageText and
 * finalAddress, including its time-outs and stop token. Second, the cursor and stripping helpers
 * that work on pageText. SeriesReader feeds a fixed list of addresses and logs each hook call.
 * TextReader sets pageText by hand, so the text helpers run without any fetch.
 */
#include "reader/PageReader.h"

#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::Reply;

// Fetches a fixed series of addresses, one per round of Run, and records the hooks' calls.
class SeriesReader : public PageReader
{
public:
    explicit SeriesReader(std::vector<std::string> addresses)
        : m_addresses(std::move(addresses))
    {}

    std::vector<std::string> calls;

protected:
    // Each call takes the next address and logs it. The expected logs show Run making exactly one
    // call per address, so m_next never passes the end of the list.
    void NextAddress(std::string& out) override
    {
        out = m_addresses[m_next++];
        calls.push_back("next " + out);
    }
    bool HasMore() override { return m_next < m_addresses.size(); }
    // The bool failed is printed as 0 or 1, so the log records each fetch's outcome at the moment
    // the hook runs.
    void OnPageFetched() override { calls.push_back("fetched failed=" + std::to_string(failed)); }

private:
    std::vector<std::string> m_addresses;
    std::size_t m_next = 0;
};

// A reader whose page is set by hand, for the cursor operations.
class TextReader : public PageReader
{
public:
    explicit TextReader(std::string text) { pageText = std::move(text); }

protected:
    // The cursor tests never fetch, so this only has to satisfy the abstract hook.
    void NextAddress(std::string& out) override { out = address; }
};

TEST(PageReader, RunFetchesWhileHasMoreAsksAndKeepsTheLastOutcome)
{
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "ok"));
    server.Route("/missing", Reply::Html(404, "gone"));
    struct Case
    {
        std::vector<std::string> paths;
        bool failed;
    };
    // One list ends with a success after a failure and the other ends with a failure. failed must
    // therefore reflect only the last fetch.
    const Case cases[] = {{{"/missing", "/ok", "/ok"}, false}, {{"/ok", "/ok", "/missing"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paths.back());
        std::vector<std::string> addresses;
        std::vector<std::string> expectedCalls;
        for (const auto& path : c.paths) {
            addresses.push_back(server.Url(path));
            expectedCalls.push_back("next " + server.Url(path));
            expectedCalls.push_back(std::string("fetched failed=") + (path == "/missing" ? "1" : "0"));
        }
        SeriesReader reader(addresses);
        // A successful last fetch must leave this empty, so Run has to clear or replace the stale
        // text.
        reader.errorText = "stale";
        const std::time_t before = std::time(nullptr);
        reader.Run();
        EXPECT_EQ(reader.calls, expectedCalls);
        EXPECT_EQ(reader.failed, c.failed);
        // The error text is the fixed phrase with the address appended directly, with no
        // separator.
        EXPECT_EQ(reader.errorText, c.failed ? "Error fetching resource" + addresses.back() : "");
        EXPECT_EQ(reader.address, addresses.back());
        EXPECT_GE(reader.startTime, before);
    }
    // Each case requests /ok twice and /missing once, and the two cases run against the same
    // server.
    EXPECT_EQ(server.Hits("/ok"), 4);
    EXPECT_EQ(server.Hits("/missing"), 2);
}

TEST(PageReader, SuccessfulFetchKeepsTheBodyAndTheFinalAddress)
{
    LoopbackServer server;
    const std::string body("<a href=\"x\">\0tail", 17);
    // /docs redirects to /docs/, so finalAddress must be the address after the redirect, not the
    // one asked for.
    server.Route("/docs", Reply::Redirect(301, "/docs/"));
    server.Route("/docs/", Reply::Html(200, body));
    SeriesReader reader({server.Url("/docs")});
    reader.pageText = "stale";
    reader.Run();
    EXPECT_FALSE(reader.failed);
    EXPECT_EQ(reader.errorText, "");
    EXPECT_TRUE(reader.pageText == body);
    EXPECT_EQ(reader.finalAddress, server.Url("/docs/"));
    const auto request = server.LastRequest("/docs/");
    EXPECT_EQ(request.headers.find("Cache-Control")->second, "no-cache");
    EXPECT_EQ(request.headers.find("User-Agent")->second, "Quorvane/1.3.1");

    // Changing agent after a run and calling Fetch directly shows that the user agent is read on
    // every fetch.
    reader.agent = "Custom/2";
    reader.Fetch(server.Url("/docs/"));
    EXPECT_EQ(server.LastRequest("/docs/").headers.find("User-Agent")->second, "Custom/2");
}

TEST(PageReader, FailedDownloadGivesTheErrorTextWithTheAddress)
{
    LoopbackServer server;
    server.Route("/missing", Reply::Html(404, "<a href=\"x\">"));
    server.RouteStall("/stall");
    struct Case
    {
        std::string address;
        const char* statusText;
    };
    // errorText stays the same generic phrase plus the address in every case, while statusText
    // names the cause: an HTTP status, a refused connection, silence past the idle time-out, or an
    // address that cannot be parsed.
    const Case cases[] = {
        {server.Url("/missing"), "HTTP status 404"},
        {test::RefusedUrl("/x"), "A connection with the server could not be established"},
        {server.Url("/stall"), "The server sent nothing for 0.3 seconds"},
        {"not an address", "The URL is invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        SeriesReader reader({c.address});
        // The 300 ms idle time-out makes the stalled case fail quickly, and the expected message
        // gives it as 0.3 seconds.
        reader.request.idleTimeout = std::chrono::milliseconds(300);
        reader.Run();
        EXPECT_TRUE(reader.failed);
        EXPECT_EQ(reader.errorText, "Error fetching resource" + c.address);
        EXPECT_EQ(reader.statusText, c.statusText);
    }
}

TEST(PageReader, TricklingPageFailsOnceItFallsBelowTheMinimumRate)
{
    // 20 bytes every 0.2 s keeps the connection busy, far below 1,000 bytes a second.
    test::ScriptedServer server([](test::ScriptedServer::Connection& connection) {
        // An empty read means the client closed without sending a request, so the handler ends
        // without answering.
        if (connection.ReadRequest().empty()) {
            return;
        }
        // The Content-Length promises far more than will arrive, so the reader cannot finish early
        // and must judge the rate instead.
        connection.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n");
        // The loop keeps sending short pieces until Pause returns false, which ends the handler.
        do {
            connection.Send("<a href=\"x.html\">x</a>");
        } while (connection.Pause(std::chrono::milliseconds(200)));
    });
    SeriesReader reader({server.Url("/slow.html")});
    // The one-second stretch named in the expected message matches the idle time-out set here.
    reader.request.idleTimeout = std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    reader.Run();
    EXPECT_TRUE(reader.failed);
    EXPECT_EQ(reader.statusText, "The server sent less than 1000 bytes a second for 1 second");
    // Given up at the first stretch, not at the 10-minute end of every fetch.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(PageReader, StopEndsAStalledFetchLongBeforeTheTimeOut)
{
    LoopbackServer server;
    server.RouteStall("/stall");
    std::stop_source stop;
    SeriesReader reader({server.Url("/stall")});
    // The token is handed to the reader before Run. The stopper thread then requests the stop 100
    // ms later, while the fetch hangs on the stalled route.
    reader.stopToken = stop.get_token();
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    reader.Run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(reader.failed);
    EXPECT_EQ(reader.statusText, "The operation was canceled");
}

TEST(PageReader, CursorOperationsReachTheLastByte)
{
    // The text is a, b, quote, c, quote at indices 0 to 4, so its size is 5.
    TextReader reader("ab\"c\"");
    std::string out = "kept";
    // ExtractUntil copies from the cursor up to the delimiter and moves the cursor past it. Here
    // it yields "ab" with the cursor at 3.
    EXPECT_TRUE(reader.ExtractUntil("\"", out));
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(reader.cursor, 3u);
    EXPECT_TRUE(reader.ExtractUntil("\"", out));
    EXPECT_EQ(out, "c");
    EXPECT_EQ(reader.cursor, 5u);
    out = "kept";
    // No delimiter is left after the cursor, so the call fails and leaves both out and the cursor
    // unchanged.
    EXPECT_FALSE(reader.ExtractUntil("\"", out));
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(reader.cursor, 5u);

    // Index 4 is the last byte, the closing quote, so the delimiter is found at once and out
    // becomes empty. This shows the search reaches the final byte.
    reader.cursor = 4;
    EXPECT_TRUE(reader.ExtractUntil("\"", out));
    EXPECT_EQ(out, "");

    reader.ResetCursor();
    // The match ignores case and leaves the cursor just past the match: "C" matches the c at index
    // 3, so the cursor goes to 4. A miss leaves the cursor where it was.
    EXPECT_TRUE(reader.FindNext("C"));
    EXPECT_EQ(reader.cursor, 4u);
    EXPECT_FALSE(reader.FindNext("x"));
    EXPECT_EQ(reader.cursor, 4u);
    // ExtractRest copies from the cursor to the end, so at cursor 5, the end, it gives an empty
    // string.
    reader.ExtractRest(out);
    EXPECT_EQ(out, "\"");
    reader.cursor = 5;
    reader.ExtractRest(out);
    EXPECT_EQ(out, "");
}

TEST(PageReader, StrippingRemovesWholeBlocksAndKeepsEveryOtherByte)
{
    struct Case
    {
        const char* text;
        const char* withoutComments;
        const char* withoutScripts;
    };
    // An unclosed comment or script is dropped to the end of the text. Comments do not nest: the
    // first "-->" closes the block and leaves "c-->". The script tag matches in any case and
    // allows attributes. Even "<scripts>" opens a block, and "/script>" without '<' closes one.
    // Each strip leaves the other kind of block untouched.
    const Case cases[] = {
        {"a<!--b-->", "a", "a<!--b-->"},
        {"a<!--b-->c", "ac", "a<!--b-->c"},
        {"<!--a-->b<!--c-->d", "bd", "<!--a-->b<!--c-->d"},
        {"a<!--b--", "a", "a<!--b--"},
        {"a<!-- <!-- b -->c-->", "ac-->", "a<!-- <!-- b -->c-->"},
        {"x<SCRIPT lang=js>if(a<b)</Script>y", "x<SCRIPT lang=js>if(a<b)</Script>y", "xy"},
        {"<scripts>x/script>y", "<scripts>x/script>y", "y"},
        {"a<script>", "a<script>", "a"},
        {"ab", "ab", "ab"},
        {"a", "a", "a"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextReader comments(c.text);
        // The cursor starts out of range, and the check after stripping shows that StripComments
        // resets it to 0.
        comments.cursor = 99;
        comments.StripComments();
        EXPECT_EQ(comments.pageText, c.withoutComments);
        EXPECT_EQ(comments.cursor, 0u);
        TextReader scripts(c.text);
        scripts.StripScripts();
        EXPECT_EQ(scripts.pageText, c.withoutScripts);
    }
}

} // namespace
} // namespace quorvane
