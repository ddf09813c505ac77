/*
 * Drives the "links" command in-process against a loopback HTTP server and checks its exact output
 * and exit status. Each test routes fixed pages on a fresh LoopbackServer, runs the command
 * through test::RunInProcess, and compares the out, err and status of the CliRun it returns. Text
 * output lists resolved links and then images under two headings, while JSON output is a single
 * object holding both the requested and the final address. An unfetched page exits with
 * kExitNotFetched, a run cut short by a stop token exits with kExitInterrupted, and usage errors
 * exit with 2; the last test repeats three of these outcomes through the built program.
 */
#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::cli {
namespace {

using quorvane::test::LoopbackServer;
using quorvane::test::Reply;

using test::CliRun;

// The page mixes upper-case tags, both quote styles, a mailto link, a repeated href, a
// commented-out anchor, a parent-relative image and an entity in a src. The first test expects
// only x.html, /top.html and the two images, so the repeat, the mailto link and the comment add no
// row, and &amp; is decoded to &.
constexpr const char* kPage = "<html><head><title>Docs</title></head><body>\n"
                              "<A HREF=\"x.html\">X</A> <a href='/top.html'>top</a>\n"
                              "<a href=\"mailto:me@example.org\">mail</a> <a href=\"x.html\">again</a>\n"
                              "<!-- <a href=\"old.html\"> -->\n"
                              "<img src=\"../img/logo.gif\"><img src=\"pic&amp;1.gif\">\n"
                              "</body></html>";

// "http://127.0.0.1:port/path" without its scheme, as a user might type it.
std::string WithoutScheme(const std::string& address)
{
    return address.substr(std::string("http://").size());
}

TEST(LinksCommand, PrintsBothListsUnderTheirHeadings)
{
    LoopbackServer server;
    server.Route("/docs/page.html", Reply::Html(200, kPage));
    server.Route("/empty.html", Reply::Html(200, "<p>nothing</p>"));
    // The address has no scheme and is padded with spaces, yet the expected links are full http
    // addresses, so the command trims the argument and supplies the scheme before resolving
    // against /docs/page.html.
    const CliRun run =
        test::RunInProcess({"links", " " + WithoutScheme(server.Url("/docs/page.html")) + " "});
    EXPECT_EQ(run.status, 0) << run.err;
    // x.html resolves beside the page to /docs/x.html, ../img/logo.gif climbs to /img/logo.gif,
    // and a blank line separates the two lists.
    EXPECT_EQ(run.out,
              "Links Detected:\n" + server.Url("/docs/x.html") + "\n" + server.Url("/top.html") + "\n" +
                  "\n" + "Images Detected:\n" + server.Url("/img/logo.gif") + "\n" +
                  server.Url("/docs/pic&1.gif") + "\n");
    EXPECT_EQ(run.err, "");

    // A page with no anchors or images still prints both headings with empty lists and exits 0.
    const CliRun empty = test::RunInProcess({"links", server.Url("/empty.html")});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "Links Detected:\n\nImages Detected:\n");
}

TEST(LinksCommand, JsonIsOneObjectWithTheFinalAddress)
{
    LoopbackServer server;
    server.Route("/docs", Reply::Redirect(301, "/docs/"));
    // The trailing \xFF byte sits outside any tag, and the two escaped bytes in the image name are
    // expected back percent-encoded as %C3%A9.
    server.Route("/docs/", Reply::Html(200, "<a href=\"a.html\"><img src=\"caf\xC3\xA9.gif\">\xFF"));
    const CliRun run = test::RunInProcess({"links", "--format", "json", server.Url("/docs")});
    EXPECT_EQ(run.status, 0) << run.err;
    // address keeps the argument as given, while finalAddress and the resolved links follow the
    // 301, so a.html resolves under /docs/.
    EXPECT_EQ(run.out,
              "{\"address\":\"" + server.Url("/docs") + "\",\"finalAddress\":\"" + server.Url("/docs/") +
                  "\",\"fetched\":true,\"error\":\"\",\"links\":[\"" + server.Url("/docs/a.html") +
                  "\"],\"images\":[\"" + server.Url("/docs/caf%C3%A9.gif") + "\"]}\n");
}

TEST(LinksCommand, UnfetchedPageExitsWithThreeAndTellsWhy)
{
    LoopbackServer server;
    // The 404 body still holds a link, and it must not be listed: a page that is not fetched
    // yields no links.
    server.Route("/missing", Reply::Html(404, "<a href=\"x.html\">"));
    const std::string missing = server.Url("/missing");
    const CliRun text = test::RunInProcess({"links", missing});
    EXPECT_EQ(text.status, kExitNotFetched);
    EXPECT_EQ(text.out, "");
    // In text mode nothing goes to standard output; standard error names the address and the
    // status line.
    EXPECT_EQ(text.err, "quorvane-cli: cannot fetch " + missing + ": 404 Not Found\n");

    const CliRun json = test::RunInProcess({"links", "--format", "json", missing});
    EXPECT_EQ(json.status, kExitNotFetched);
    // JSON mode still prints its object, with fetched false, the error text and empty lists;
    // finalAddress equals the address because no redirect happened.
    EXPECT_EQ(json.out,
              "{\"address\":\"" + missing + "\",\"finalAddress\":\"" + missing +
                  "\",\"fetched\":false,\"error\":\"404 Not Found\",\"links\":[],\"images\":[]}\n");

    // A refused connection gets the same exit status as an HTTP error, with the connection error
    // as its reason.
    const std::string refused = quorvane::test::RefusedUrl("/");
    const CliRun down = test::RunInProcess({"links", refused});
    EXPECT_EQ(down.status, kExitNotFetched);
    EXPECT_EQ(down.err,
              "quorvane-cli: cannot fetch " + refused +
                  ": A connection with the server could not be established\n");
}

TEST(LinksCommand, MaxLinksListsThatManyAndSaysThePageHasMore)
{
    LoopbackServer server;
    // Unquoted attributes count, and the page holds four addresses, one of which repeats a. With
    // --max-links 2 only a and b are listed, c is left out, and the warning goes to standard error
    // in both formats.
    server.Route("/many.html", Reply::Html(200, "<a href=a>a</a><img src=b><a href=c>c</a><a href=a>a</a>"));
    for (const std::string format : {"text", "json"}) {
        SCOPED_TRACE(format);
        const CliRun run =
            test::RunInProcess({"links", "--max-links", "2", "--format", format, server.Url("/many.html")});
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(server.Url("/a")), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(server.Url("/b")), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(server.Url("/c")), std::string::npos) << run.out;
        EXPECT_EQ(run.err,
                  "quorvane-cli: The page has more than 2 addresses; only the first 2 are listed.\n");
    }
    // Without the limit, the same page gives no warning.
    EXPECT_EQ(test::RunInProcess({"links", server.Url("/many.html")}).err, "");
}

TEST(LinksCommand, StopPrintsNothing)
{
    LoopbackServer server;
    // The route sends part of a page and then stalls, so the fetch can only end through the stop
    // token.
    server.RouteStallAfter("/endless.html", "<a href=\"a.html\">a</a>");
    for (const std::string format : {"text", "json"}) {
        SCOPED_TRACE(format);
        // A fresh stop_source is made for each format, because a stop request on a
        // std::stop_source cannot be withdrawn.
        std::stop_source stop;
        const std::jthread stopper = server.StopOnNextHit("/endless.html", stop);
        const CliRun run =
            test::RunInProcess({"links", "--format", format, server.Url("/endless.html")}, stop.get_token());
        EXPECT_EQ(run.status, kExitInterrupted);
        // Even the anchor already received is not printed: an interrupted run writes nothing to
        // standard output in either format.
        EXPECT_EQ(run.out, "");
    }
}

TEST(LinksCommand, BadUsageExitsWithTwo)
{
    // A missing address, an address of only whitespace, an unknown format and two addresses are
    // all usage errors.
    const std::vector<std::vector<std::string>> cases = {
        {"links"},
        {"links", " \t"},
        {"links", "--format", "xml", "http://127.0.0.1/"},
        {"links", "http://127.0.0.1/a", "http://127.0.0.1/b"},
    };
    for (const auto& arguments : cases) {
        const CliRun run = test::RunInProcess(arguments);
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_NE(run.err.find("Run 'quorvane-cli --help'"), std::string::npos) << run.err;
    }
}

TEST(LinksCommand, BuiltProgramExitsWithTheOutcome)
{
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "<a href=\"x\">"));
    // /missing has no route on this server, so the built program sees an unfetched page.
    EXPECT_EQ(test::RunBuiltProgram("links " + server.Url("/ok")), 0);
    EXPECT_EQ(test::RunBuiltProgram("links " + server.Url("/missing")), kExitNotFetched);
    EXPECT_EQ(test::RunBuiltProgram("links"), 2);
}

} // namespace
} // namespace quorvane::cli
