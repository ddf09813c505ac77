/*
 * Crawls a small site on a local server with check --recurse and checks the result in text, JSON,
 * CSV, Markdown and JUnit form. It also covers the page and address limits, the exit statuses,
 * usage errors, configuration keys, progress on a terminal, and stopping partway through. The
 * fixture's constructor sets up the routes for each test; Elements and Attribute walk the JUnit
 * XML parsed with libxml2.
 */
#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvane::cli {
namespace {

using quorvane::test::LoopbackServer;
using quorvane::test::Reply;

// A site of three pages under /docs/ that all list one broken page, and a blocked address.
class CrawlCommandTest : public testing::Test
{
protected:
    // robots.txt disallows /docs/private/, so /docs/hidden.html, which only the private page links
    // to, is reached only when robots are ignored. gone.html has no route and is listed on both
    // index.html and b.html. /clean/index.html links only to a fragment and to a.html, and is used
    // where no address should fail.
    CrawlCommandTest()
    {
        m_server.Route("/robots.txt", Reply::Text(200, "User-agent: *\nDisallow: /docs/private/\n"));
        m_server.Route("/docs/index.html",
                       Reply::Html(200,
                                   "<a href=\"a.html\">a</a><a href=\"gone.html\">g</a>"
                                   "<a href=\"private/p.html\">p</a><img src=\"walled.png\">"));
        m_server.Route("/docs/a.html",
                       Reply::Html(200, "<a href=\"index.html\">i</a><a href=\"b.html\">b</a>"));
        m_server.Route("/docs/b.html", Reply::Html(200, "<a href=\"gone.html#top\">g</a>"));
        m_server.Route("/docs/private/p.html", Reply::Html(200, "<a href=\"/docs/hidden.html\">h</a>"));
        // The unusual status 999 is reported as blocked, not broken.
        m_server.Route("/docs/walled.png", Reply::Html(999, "no robots"));
        m_server.Route("/docs/hidden.html", Reply::Html(200, "<p>hidden</p>"));
        m_server.Route("/clean/index.html",
                       Reply::Html(200, "<a href=\"#top\">t</a><a href=\"/docs/a.html\">a</a>"));
    }

    [[nodiscard]] std::string Url(const std::string& path) const { return m_server.Url(path); }

    LoopbackServer m_server;
};

// One job keeps the output order fixed. Each broken or blocked address is followed by a "found on"
// line for every page that lists it, and a summary line ends the report.
TEST_F(CrawlCommandTest, TextListsBrokenAndBlockedAddressesWithThePagesThatListThem)
{
    const test::CliRun run =
        test::RunInProcess({"check", "--recurse", "--jobs", "1", Url("/docs/index.html")});
    EXPECT_EQ(run.status, 1);
    const std::string expected = "broken\t" + Url("/docs/gone.html") + "\t404 Not Found\n" + "\tfound on\t" +
                                 Url("/docs/index.html") + "\n" + "\tfound on\t" + Url("/docs/b.html") +
                                 "\n" + "blocked\t" + Url("/docs/walled.png") + "\t999 ";
    EXPECT_EQ(run.out.substr(0, expected.size()), expected) << run.out;
    EXPECT_NE(run.out.find("\tfound on\t" + Url("/docs/index.html") +
                           "\n3 pages read, 6 addresses requested: 1 "
                           "broken, 1 blocked, 0 excluded in "),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "");
    // The private page is disallowed, so the only page linking to hidden.html is never read.
    EXPECT_EQ(m_server.Hits("/docs/hidden.html"), 0);
    // Listed on two pages, gone.html is still requested only once.
    EXPECT_EQ(m_server.Hits("/docs/gone.html"), 1);
}

TEST_F(CrawlCommandTest, JsonHasEachPageWithItsRowsAndTheBrokenAddresses)
{
    const test::CliRun run = test::RunInProcess(
        {"check", "--recurse", "--format", "json", "--depth", "1", Url("/docs/index.html")});
    EXPECT_EQ(run.status, 1);
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["address"], Url("/docs/index.html"));
    ASSERT_EQ(report["pages"].size(), 2u) << run.out; // b.html is two links away
    const auto& start = report["pages"][0];
    EXPECT_EQ(start["address"], Url("/docs/index.html"));
    EXPECT_EQ(start["depth"], 0);
    const auto& rows = start["rows"];
    ASSERT_EQ(rows.size(), 7u) << start;
    EXPECT_EQ(rows[0]["text"], "Links Detected:");
    EXPECT_EQ(rows[2]["text"], Url("/docs/gone.html"));
    EXPECT_EQ(rows[2]["state"], "broken");
    EXPECT_EQ(rows[2]["status"], 404);
    EXPECT_EQ(rows[2]["reason"], "404 Not Found");
    EXPECT_EQ(rows[4]["kind"], "separator");
    EXPECT_EQ(rows[6]["state"], "blocked");
    EXPECT_EQ(report["pages"][1]["depth"], 1);
    // foundOn names only index.html, because b.html, which also lists gone.html, was not read.
    EXPECT_EQ(report["broken"],
              nlohmann::json::parse(R"([{"address":")" + Url("/docs/gone.html") +
                                    R"(","reason":"404 Not Found","foundOn":[")" + Url("/docs/index.html") +
                                    R"("]}])"));
    EXPECT_EQ(report["summary"]["pagesRead"], 2);
    EXPECT_EQ(report["summary"]["pageLimitReached"], false);
    EXPECT_EQ(report["summary"]["addressesLeftOut"], 0);
    // b.html is requested to judge the link on a.html but is never read for links of its own.
    EXPECT_EQ(m_server.Hits("/docs/b.html"), 1); // judged, not read
}

TEST_F(CrawlCommandTest, CsvHasOneRecordPerAddressWithThePagesThatListIt)
{
    const test::CliRun run =
        test::RunInProcess({"check", "--recurse", "--format", "csv", "--jobs", "1", Url("/docs/index.html")});
    EXPECT_EQ(run.status, 1);
    // Records end in CRLF, so the header is the text before the first "\r\n".
    EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")), "address,state,status,reason,final_address,found_on");
    // The pages that list an address are joined by spaces in found_on, and final_address is empty
    // because gone.html did not redirect.
    EXPECT_NE(run.out.find(Url("/docs/gone.html") + ",broken,404,404 Not Found,," + Url("/docs/index.html") +
                           " " + Url("/docs/b.html") + "\r\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 7); // the header and six addresses
}

TEST_F(CrawlCommandTest, MarkdownHasOneRowPerAddressWithThePagesThatListIt)
{
    const test::CliRun run = test::RunInProcess(
        {"check", "--recurse", "--format", "markdown", "--jobs", "1", Url("/docs/index.html")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "| Address | State | Status | Reason | Final address | Found on |");
    // In Markdown, the pages that list an address are joined by <br> inside one cell.
    EXPECT_NE(run.out.find("| " + Url("/docs/gone.html") + " | broken | 404 | 404 Not Found |  | " +
                           Url("/docs/index.html") + "<br>" + Url("/docs/b.html") + " |\n"),
              std::string::npos)
        << run.out;
}

// The elements of `parent` named `name`.
std::vector<xmlNode*> Elements(xmlNode* parent, std::string_view name)
{
    // Only direct children that are elements are collected; text and comment nodes are skipped.
    std::vector<xmlNode*> found;
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(child->name)) {
            found.push_back(child);
        }
    }
    return found;
}

std::string Attribute(xmlNode* node, const char* name)
{
    // xmlGetProp returns a copy that the caller must free, or null when the attribute is missing,
    // which gives "".
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

TEST_F(CrawlCommandTest, JunitHasATestSuitePerPageWithItsBrokenLinksAsFailures)
{
    const test::CliRun run = test::RunInProcess(
        {"check", "--recurse", "--format", "junit", "--jobs", "1", Url("/docs/index.html")});
    EXPECT_EQ(run.status, 1);
    // The deleter frees the document on every exit, including a failed ASSERT.
    const std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> document(
        xmlReadMemory(run.out.data(),
                      static_cast<int>(run.out.size()),
                      "report.xml",
                      nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    ASSERT_NE(document, nullptr) << run.out;
    xmlNode* root = xmlDocGetRootElement(document.get());
    const auto suites = Elements(root, "testsuite");
    ASSERT_EQ(suites.size(), 3u) << run.out;
    EXPECT_EQ(Attribute(suites[0], "name"), Url("/docs/index.html"));
    // index lists a, gone, p and walled; a lists index and b; b lists gone.
    EXPECT_EQ(Attribute(root, "tests"), "7");
    // gone.html fails once on index.html and once on b.html, and walled.png is the one skipped
    // case.
    EXPECT_EQ(Attribute(root, "failures"), "2");
    EXPECT_EQ(Attribute(root, "skipped"), "1");
    EXPECT_EQ(Attribute(suites[0], "tests"), "4");
    std::map<std::string, std::string> outcomes;
    for (xmlNode* testCase : Elements(suites[0], "testcase")) {
        const auto failed = Elements(testCase, "failure");
        const auto skipped = Elements(testCase, "skipped");
        // A test case with a failure child maps to its message, one with a skipped child maps to
        // "skipped", and any other maps to "ok".
        outcomes[Attribute(testCase, "name")] = !failed.empty()    ? Attribute(failed[0], "message")
                                                : !skipped.empty() ? std::string("skipped")
                                                                   : std::string("ok");
    }
    EXPECT_EQ(outcomes[Url("/docs/gone.html")], "404 Not Found");
    EXPECT_EQ(outcomes[Url("/docs/walled.png")], "skipped");
    EXPECT_EQ(outcomes[Url("/docs/a.html")], "ok");
}

// A blocked address alone does not fail the run: with gone excluded, the status is 0 although
// walled.png stays blocked. A start page that cannot be read gives 3, a report that cannot be
// written gives 4, and any broken address gives 1.
TEST_F(CrawlCommandTest, BoundsAndExitStatuses)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        std::string output; // a part of standard output
    };
    const std::vector<Case> cases{
        {{"--max-pages", "1"}, 1, "1 page read (the limit of 1 page was reached), "},
        // b.html, listed only on a.html, is the sixth address.
        {{"--max-addresses", "5"},
         1,
         "2 pages read, 5 addresses requested (the limit of 5 addresses was reached; 1 link to "
         "another was left out): 1 broken"},
        {{"--format", "json", "--max-addresses", "5"},
         1,
         R"("addressLimitReached":true,"addressesLeftOut":1,)"},
        {{"--ignore-robots", "--exclude", "gone"},
         0,
         "5 pages read, 6 addresses requested: 0 broken, 1 blocked, 1 "
         "excluded"},
        {{"--scope", Url("/docs/private/")}, 1, "1 page read, 5 addresses requested"},
        {{Url("/docs/missing.html")}, 3, "failure\t"},
        {{"--format", "json", Url("/docs/missing.html")},
         3,
         R"("broken":[{"address":")" + Url("/docs/missing.html") +
             R"(","reason":"404 Not Found","foundOn":[]}],"blocked":[],)"},
    };
    for (const Case& test : cases) {
        std::vector<std::string> arguments{"check", "--recurse"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        // A case whose last argument names a missing page starts there, so the usual start page is
        // not added.
        if (test.arguments.back().find("missing") == std::string::npos) {
            arguments.push_back(Url("/docs/index.html"));
        }
        const test::CliRun run = test::RunInProcess(arguments);
        EXPECT_EQ(run.status, test.status) << run.out << run.err;
        EXPECT_NE(run.out.find(test.output), std::string::npos) << run.out;
    }
    EXPECT_EQ(test::RunInProcess({"check", "--recurse", Url("/clean/index.html")}).status, 0);
    const test::CliRun unwritable = test::RunInProcess(
        {"check", "--recurse", "--output", "/nonexistent-folder/report.json", Url("/clean/index.html")});
    EXPECT_EQ(unwritable.status, 4);
    EXPECT_NE(unwritable.err.find("cannot write /nonexistent-folder/report.json"), std::string::npos);
}

TEST_F(CrawlCommandTest, BadUsage)
{
    // Crawl-only options without --recurse, out-of-range values, --check-fragments, a local folder
    // and standard input with --base are all refused while recursing.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"check", "--depth", "2", "x"},
             {"check", "--max-pages", "5", "x"},
             {"check", "--scope", "http://x/", "x"},
             {"check", "--ignore-robots", "x"},
             {"check", "--recurse", "--depth", "-1", "x"},
             {"check", "--recurse", "--max-pages", "0", "x"},
             {"check", "--recurse", "--max-addresses", "0", "x"},
             {"check", "--max-addresses", "5", "x"},
             {"check", "--recurse", "--check-fragments", "x"},
             {"check", "--recurse", QUORVANE_SOURCE_DIR "/sample"},
             {"check", "--recurse", "-", "--base", "http://x/"},
         }) {
        const test::CliRun run = test::RunInProcess(arguments);
        // A usage error writes nothing to standard output.
        EXPECT_EQ(run.status, 2) << arguments[1] << ' ' << arguments[2];
        EXPECT_NE(run.err.find("quorvane-cli: "), std::string::npos);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CrawlCommandTest, ConfigurationFileKeysReachTheCrawl)
{
    // The process id in the name keeps test processes running at the same time from sharing one
    // file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("quorvane-crawl-config-" + std::to_string(::getpid()) + ".toml");
    // depth = 0 reads only the start page, and max-addresses = 3 stops after three of its five
    // links, so two are left out.
    std::ofstream(file) << "[check]\nrecurse = true\ndepth = 0\nignore-robots = true\nscope = [\"" +
                               Url("/docs/private/") + "\"]\nmax-pages = 10\nmax-addresses = 3\n";
    const test::CliRun run =
        test::RunInProcess({"check", "--config", file.string(), Url("/docs/index.html")});
    // The file is removed right after the run, before any expectation is checked.
    std::filesystem::remove(file);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("1 page read, 3 addresses requested (the limit of 3 addresses was reached; 2 "
                           "links to others were left out)"),
              std::string::npos)
        << run.out;
}

TEST_F(CrawlCommandTest, ShowsProgressOnATerminalAndStopsSilently)
{
    // The third argument makes the run write as to a terminal, which redraws progress on standard
    // error with carriage returns.
    const test::CliRun watched =
        test::RunInProcess({"check", "--recurse", "--format", "json", Url("/docs/index.html")}, {}, true);
    EXPECT_NE(watched.err.find("\rpages read "), std::string::npos) << watched.err;
    EXPECT_NE(watched.err.find("pages read, 6 addresses requested"), std::string::npos) << watched.err;

    // b.html now never answers, so the crawl is still running when the stop arrives.
    m_server.RouteStall("/docs/b.html");
    for (const char* jobs : {"1", "16"}) {
        std::stop_source stop;
        // Requests the stop when b.html is first hit; the jthread is joined at the end of each
        // pass.
        const std::jthread stopper = m_server.StopOnNextHit("/docs/b.html", stop);
        const test::CliRun run = test::RunInProcess(
            {"check", "--recurse", "--jobs", jobs, Url("/docs/index.html")}, stop.get_token(), true);
        // With one job or with sixteen, a stopped crawl exits 130 and prints no partial report.
        EXPECT_EQ(run.status, 130);
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace quorvane::cli
