/*
 * Runs the "check" subcommand in process against a loopback HTTP server whose routes serve fixed
 * pages, redirects, stalls and an unusual 999 status, then compares exit status and exact output.
 * Tests cover the tab-separated text rows and the JSON report, include and exclude filters with
 * request counts, fragment checking switched on by flag or by config file, usage errors,
 * cancellation through a stop token, and the built program. Each test gets a fresh fixture, so
 * routes and hit counts never carry over.
 */
#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvane::cli {
namespace {

using quorvane::test::LoopbackServer;
using quorvane::test::Reply;

// Shared routes: /page.html links to ok.html and to old (a 301 to ok.html) and shows gone.png,
// which has no route and so answers 404.
class CheckCommandTest : public testing::Test
{
protected:
    CheckCommandTest()
    {
        m_server.Route(
            "/page.html",
            Reply::Html(200, "<a href=\"ok.html\">ok</a><a href=\"old\">old</a><img src=\"gone.png\">"));
        m_server.Route("/fine.html", Reply::Html(200, "<a href=\"ok.html\">ok</a>"));
        m_server.Route("/ok.html", Reply::Html(200, "ok"));
        m_server.Route("/old", Reply::Redirect(301, "/ok.html"));
    }

    LoopbackServer m_server;
};

TEST_F(CheckCommandTest, TextListsEachRowWithItsStateAndReason)
{
    // Runs with one job and with sixteen: the rows must come out in page order however many probes
    // run at once. Status 1 comes from the broken image alone.
    for (const char* jobs : {"1", "16"}) {
        const test::CliRun run = test::RunInProcess({"check", "--jobs", jobs, m_server.Url("/page.html")});
        EXPECT_EQ(run.status, 1);
        // A row is its kind, a tab, the address, a tab and the reason; a redirect adds "→" and the
        // final address, and a "\t\n" row separates the links section from the images section.
        EXPECT_EQ(run.out,
                  "heading\tLinks Detected:\n"
                  "ok\t" +
                      m_server.Url("/ok.html") + "\t200 OK\n" + "ok\t" + m_server.Url("/old") +
                      "\t200 OK → " + m_server.Url("/ok.html") + "\n" +
                      "\t\n"
                      "heading\tImages Detected:\n"
                      "broken\t" +
                      m_server.Url("/gone.png") + "\t404 Not Found\n");
        EXPECT_EQ(run.err, "");
    }
    // A page whose only link is good exits 0.
    EXPECT_EQ(test::RunInProcess({"check", m_server.Url("/fine.html")}).status, 0);
}

TEST_F(CheckCommandTest, BlockedRowsAreListedButDoNotFailTheCheck)
{
    // Status 999 makes the row "blocked": it is listed with its reason, yet the run still exits 0.
    m_server.Route("/walled", Reply::Html(999, "no robots"));
    m_server.Route("/walled.html", Reply::Html(200, "<a href=\"ok.html\">ok</a><a href=\"walled\">w</a>"));
    const test::CliRun run = test::RunInProcess({"check", m_server.Url("/walled.html")});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("blocked\t" + m_server.Url("/walled") + "\t999 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("the server refused the check"), std::string::npos) << run.out;
}

TEST_F(CheckCommandTest, FilteredAddressesAreListedAsExcludedAndNeverRequested)
{
    // /page.html lists ok.html and old (a redirect to ok.html) as links, gone.png as an image.
    struct Case
    {
        std::vector<std::string> filters;
        std::vector<std::string> words; // of the three address rows
        int status;
        int oldHits =
            -1; // when old is requested although excluded: its redirect leads to an excluded address
    };
    // Traced for the last case: "ok\.html$" excludes ok.html; old does not match, so it is
    // requested once, but its redirect leads to ok.html, so its row is excluded too and ok.html
    // gets no request. gone.png stays broken, so status is 1.
    const Case cases[] = {
        {{"--exclude", "gone"}, {"ok", "ok", "excluded"}, 0},
        {{"--exclude", "gone", "--exclude", "/old$"}, {"ok", "excluded", "excluded"}, 0},
        {{"--include", "\\.png$"}, {"excluded", "excluded", "broken"}, 1},
        {{"--include", "\\.png$", "--include", "ok"}, {"ok", "excluded", "broken"}, 1},
        {{"--exclude", "ok\\.html$"}, {"excluded", "excluded", "broken"}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.filters));
        // Each case gets its own server so that Hits counts start at zero.
        LoopbackServer server;
        server.Route(
            "/page.html",
            Reply::Html(200, "<a href=\"ok.html\">ok</a><a href=\"old\">old</a><img src=\"gone.png\">"));
        server.Route("/ok.html", Reply::Html(200, "ok"));
        server.Route("/old", Reply::Redirect(301, "/ok.html"));
        std::vector<std::string> arguments = c.filters;
        arguments.insert(arguments.begin(), "check");
        arguments.push_back(server.Url("/page.html"));
        const test::CliRun run = test::RunInProcess(arguments);
        EXPECT_EQ(run.status, c.status);
        const std::string paths[] = {"/ok.html", "/old", "/gone.png"};
        for (std::size_t i = 0; i < 3; ++i) {
            // The leading newline makes the word start a row, and the tab after the address keeps
            // one address from matching as the prefix of a longer one.
            EXPECT_NE(run.out.find("\n" + c.words[i] + "\t" + server.Url(paths[i]) + "\t"), std::string::npos)
                << run.out;
        }
        // Unless oldHits is given, old is requested once when its row is not excluded and never
        // when it is.
        EXPECT_EQ(server.Hits("/old"), c.oldHits >= 0 ? c.oldHits : c.words[1] == "excluded" ? 0 : 1);
        if (c.oldHits >= 0) {
            EXPECT_EQ(server.Hits("/ok.html"), 0);
        }
        EXPECT_EQ(server.Hits("/gone.png"), c.words[2] == "excluded" ? 0 : 1);
    }
}

TEST_F(CheckCommandTest, JsonCarriesStatusErrorReasonAndFinalAddress)
{
    // RefusedUrl gives an address whose connection is refused.
    const std::string refused = quorvane::test::RefusedUrl("/");
    m_server.Route("/mixed.html", Reply::Html(200, "<a href=\"old\">x</a><a href=\"" + refused + "\">y</a>"));
    const test::CliRun run = test::RunInProcess({"check", "--format", "json", m_server.Url("/mixed.html")});
    EXPECT_EQ(run.status, 1);
    const std::string noConnection = "A connection with the server could not be established";
    // Image indexes: 2 heading, 1 ok, 0 broken. The redirected row carries finalAddress; the
    // refused one has status 0 and the same text as both error and reason.
    EXPECT_EQ(run.out,
              "{\"address\":\"" + m_server.Url("/mixed.html") + "\",\"rows\":[" +
                  "{\"text\":\"Links Detected:\",\"image\":2,\"kind\":\"heading\"}," + "{\"text\":\"" +
                  m_server.Url("/old") +
                  "\",\"image\":1,\"kind\":\"address\",\"state\":\"ok\",\"status\":200,\"reason\":\"200 "
                  "OK\",\"finalAddress\":\"" +
                  m_server.Url("/ok.html") + "\"}," + "{\"text\":\"" + refused +
                  "\",\"image\":0,\"kind\":\"address\",\"state\":\"broken\",\"status\":0,\"error\":\"" +
                  noConnection + "\",\"reason\":\"" + noConnection + "\"}]}\n");
}

// A page that cannot be fetched yields a single failure row (image 3) and kExitNotFetched, whether
// it answers 404 or refuses the connection.
TEST_F(CheckCommandTest, PageThatCannotBeFetchedFailsAndSaysWhy)
{
    const test::CliRun json =
        test::RunInProcess({"check", "--format", "json", m_server.Url("/missing.html")});
    EXPECT_EQ(json.status, kExitNotFetched);
    EXPECT_EQ(json.out,
              "{\"address\":\"" + m_server.Url("/missing.html") +
                  "\",\"rows\":[{\"text\":\"Unable to Get Links at URL...\",\"image\":3,\"kind\":\"failure\","
                  "\"status\":404,\"reason\":\"404 Not Found\"}]}\n");
    const std::string refused = quorvane::test::RefusedUrl("/");
    const test::CliRun text = test::RunInProcess({"check", refused});
    EXPECT_EQ(text.status, kExitNotFetched);
    EXPECT_EQ(
        text.out,
        "failure\tUnable to Get Links at URL...\tA connection with the server could not be established\n");
}

TEST_F(CheckCommandTest, CheckFragmentsBreaksARowWhoseFragmentNamesNothing)
{
    m_server.Route("/doc.html", Reply::Html(200, "<h2 id=\"intro\">Intro</h2>"));
    m_server.Route("/toc.html",
                   Reply::Html(200, "<a href=\"doc.html#intro\">i</a><a href=\"doc.html#missing\">m</a>"));
    // The process id in the name keeps concurrent test processes from sharing one config file.
    const std::string config = (std::filesystem::temp_directory_path() /
                                ("quorvane-fragments-" + std::to_string(::getpid()) + ".toml"))
                                   .string();
    std::ofstream(config) << "[check]\ncheck-fragments = true\n";
    // A fragment that names no element id makes the row broken, its reason appended to the status
    // text.
    const std::string expected = "heading\tLinks Detected:\n"
                                 "ok\t" +
                                 m_server.Url("/doc.html#intro") + "\t200 OK\n" + "broken\t" +
                                 m_server.Url("/doc.html#missing") +
                                 "\t200 OK: no element with id \"missing\"\n";
    for (const auto& flag : std::vector<std::string>{"--check-fragments", "--config=" + config}) {
        SCOPED_TRACE(flag);
        const test::CliRun run = test::RunInProcess({"check", flag, m_server.Url("/toc.html")});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, expected);
    }
    std::filesystem::remove(config);
    // Once the config file is gone and no flag is given, fragments go unchecked and the same page
    // passes.
    const test::CliRun plain = test::RunInProcess({"check", m_server.Url("/toc.html")});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out.find("broken"), std::string::npos) << plain.out;
}

TEST_F(CheckCommandTest, BadUsageAndStop)
{
    // Every usage error exits 2: no address, zero jobs, an unknown format, two addresses, a blank
    // address.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"check"},
                                                                       {"check", "--jobs", "0", "x"},
                                                                       {"check", "--format", "yaml", "x"},
                                                                       {"check", "a", "b"},
                                                                       {"check", " \t"}}) {
        EXPECT_EQ(test::RunInProcess(arguments).status, 2);
    }

    m_server.RouteStall("/stall");
    m_server.Route("/waits.html", Reply::Html(200, "<a href=\"stall\">s</a>"));
    std::stop_source stop;
    // The stopper requests the stop as soon as the never-answering /stall route is reached, so the
    // run is stopped mid-probe; it then exits 130 having printed nothing.
    const std::jthread stopper = m_server.StopOnNextHit("/stall", stop);
    const test::CliRun run = test::RunInProcess({"check", m_server.Url("/waits.html")}, stop.get_token());
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.out, "");
}

TEST_F(CheckCommandTest, BuiltProgramChecksAPage)
{
    // The built binary with --quiet gives the same statuses: 0 for a clean page, 1 for one with a
    // broken row.
    EXPECT_EQ(test::RunBuiltProgram("check --quiet " + m_server.Url("/fine.html")), 0);
    EXPECT_EQ(test::RunBuiltProgram("check --quiet " + m_server.Url("/page.html")), 1);
}

} // namespace
} // namespace quorvane::cli
