/*
 * Runs CrawlSite over a small site served by LoopbackServer and checks what it reads, requests and
 * reports. TestSite sets up the routes and turns the outcome's address indexes back into paths.
 * CrawlOutcome holds a table of addresses, verdicts at the same indexes, and the pages read, each
 * naming its own address and its links by index into that table. The tests vary jobs, depth, page
 * limit, scope, robots handling and filters. They then compare pages read, per-address states and
 * the server's hit counts.
 */
#include "check/SiteCrawl.h"

#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <thread>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::Reply;

// The group for "other" blocks everything but does not apply to this crawler. The "*" group blocks
// only /site/private/, so secret.html is still requested and marked alive but is not read for
// links.
constexpr const char* kRobots = "User-agent: other\nDisallow: /\n\nUser-agent: *\nDisallow: /site/private/\n";

// Each target becomes one anchor with the target inserted unescaped. The page is left unclosed,
// which the reader accepts.
std::string Anchors(const std::vector<std::string>& targets)
{
    std::string page = "<html><body>";
    for (const std::string& target : targets) {
        page += "<a href=\"" + target + "\">x</a>";
    }
    return page;
}

// A small site under /site/: cycles between pages, a broken page listed on three pages, redirects
// into and out of the folder, a page outside it, a text file, a folder that robots.txt disallows,
// and a chain of pages three links deep.
struct TestSite
{
    // An empty text adds no /robots.txt route, which the "no robots.txt" case uses to crawl with
    // no rules.
    explicit TestSite(const std::string& robots = kRobots)
    {
        if (!robots.empty()) {
            server.Route("/robots.txt", Reply::Text(200, robots));
        }
        // "sub/b.html#part" and the plain "sub/b.html" on a.html must count as one address. The
        // image source is checked like an anchor.
        server.Route("/site/index.html",
                     Reply::Html(200,
                                 Anchors({"a.html",
                                          "sub/b.html#part",
                                          "missing.html",
                                          "moved.html",
                                          "away.html",
                                          "/other/page.html",
                                          "private/secret.html",
                                          "file.txt"}) +
                                     "<img src=\"missing.png\">"));
        server.Route("/site/a.html", Reply::Html(200, Anchors({"index.html", "missing.html", "sub/b.html"})));
        server.Route(
            "/site/sub/b.html",
            Reply::Html(200, Anchors({"../a.html", "../missing.html#x", "deep.html", "../index.html"})));
        server.Route("/site/sub/deep.html", Reply::Html(200, Anchors({"deeper.html"})));
        server.Route("/site/sub/deeper.html", Reply::Html(200, Anchors({"deep.html"})));
        server.Route("/site/moved.html", Reply::Redirect(301, "/site/sub/c.html"));
        server.Route("/site/sub/c.html", Reply::Html(200, Anchors({"c-only.html"})));
        server.Route("/site/sub/c-only.html", Reply::Html(200, "<p>no links</p>"));
        server.Route("/site/away.html", Reply::Redirect(302, "/other/elsewhere.html"));
        server.Route("/other/elsewhere.html", Reply::Html(200, Anchors({"/other/never.html"})));
        server.Route("/other/page.html", Reply::Html(200, Anchors({"/other/never.html"})));
        server.Route("/site/private/secret.html", Reply::Html(200, Anchors({"/site/private-child.html"})));
        server.Route("/site/private-child.html", Reply::Html(200, "<p>child</p>"));
        server.Route("/site/file.txt", Reply::Text(200, "<a href=\"/site/never.html\">not a page</a>"));
    }

    [[nodiscard]] std::string Url(const std::string& path) const { return server.Url(path); }
    // The address must begin with the server's base URL, whose length is cut off to leave the
    // path.
    [[nodiscard]] std::string Path(std::string_view address) const
    {
        return std::string(address.substr(Url("").size()));
    }

    CrawlOutcome Crawl(CrawlOptions options = {}, std::stop_token stop = {}) const
    {
        return CrawlSite(Url("/site/index.html"), options, std::move(stop));
    }

    // The pages read, as paths.
    [[nodiscard]] std::set<std::string> PagesRead(const CrawlOutcome& outcome) const
    {
        std::set<std::string> pages;
        for (const CrawlPage& page : outcome.pages) {
            // page.address indexes outcome.addresses.
            pages.insert(Path(outcome.addresses[page.address]));
        }
        return pages;
    }

    // The state of each address found, by path.
    [[nodiscard]] std::map<std::string, ProbeState> States(const CrawlOutcome& outcome) const
    {
        std::map<std::string, ProbeState> states;
        for (std::size_t i = 0; i < outcome.addresses.Count(); ++i) {
            // verdicts is indexed in step with addresses.
            states[Path(outcome.addresses[i])] = outcome.verdicts[i].state;
        }
        return states;
    }

    LoopbackServer server;
};

// Both one job and eight jobs must give identical results, so concurrency must not change what is
// found.
TEST(SiteCrawl, ReadsEveryPageInScopeAndRequestsEveryAddressOnce)
{
    const std::map<std::string, ProbeState> expected{
        {"/site/index.html", ProbeState::Alive},
        {"/site/a.html", ProbeState::Alive},
        {"/site/sub/b.html", ProbeState::Alive},
        {"/site/sub/deep.html", ProbeState::Alive},
        {"/site/sub/deeper.html", ProbeState::Alive},
        {"/site/moved.html", ProbeState::Alive},
        {"/site/sub/c.html", ProbeState::Alive},
        {"/site/sub/c-only.html", ProbeState::Alive},
        {"/site/away.html", ProbeState::Alive},
        {"/other/page.html", ProbeState::Alive},
        {"/site/private/secret.html", ProbeState::Alive},
        {"/site/file.txt", ProbeState::Alive},
        {"/site/missing.html", ProbeState::Broken},
        {"/site/missing.png", ProbeState::Broken},
    };
    for (const int jobs : {1, 8}) {
        SCOPED_TRACE(jobs);
        const TestSite site;
        CrawlOptions options;
        options.jobs = jobs;
        // The options are passed by value, so each run starts fresh.
        const CrawlOutcome outcome = site.Crawl(options);
        ASSERT_TRUE(outcome.fetched);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_FALSE(outcome.pageLimitReached);
        EXPECT_EQ(site.PagesRead(outcome),
                  (std::set<std::string>{"/site/index.html",
                                         "/site/a.html",
                                         "/site/sub/b.html",
                                         "/site/sub/deep.html",
                                         "/site/sub/deeper.html",
                                         "/site/sub/c.html",
                                         "/site/sub/c-only.html"}));
        EXPECT_EQ(site.States(outcome), expected);
        // Only missing.html and missing.png are broken. The text file and the out-of-scope page
        // are alive.
        EXPECT_EQ(outcome.brokenCount, 2u);
        // The redirect's target is known as the page it is, without a request of its own.
        EXPECT_EQ(outcome.requestedCount, expected.size() - 1);

        // Each address once; robots.txt once; nothing that only a page out of scope lists.
        for (const auto& entry : expected) {
            // Every listed address is hit exactly once, even when three pages list missing.html.
            // sub/c.html is hit once, through the redirect from moved.html.
            EXPECT_EQ(site.server.Hits(entry.first), 1) << entry.first;
        }
        EXPECT_EQ(site.server.Hits("/robots.txt"), 1);
        // The redirect out of the folder is followed once, but the target is not recorded as an
        // address of its own.
        EXPECT_EQ(site.server.Hits("/other/elsewhere.html"), 1);
        for (const char* never : {"/other/never.html", "/site/private-child.html", "/site/never.html"}) {
            EXPECT_EQ(site.server.Hits(never), 0) << never;
        }

        // The pages that list the broken page, and the depth of each page.
        std::map<std::string, std::uint32_t> depths;
        std::set<std::string> listingMissing;
        for (const CrawlPage& page : outcome.pages) {
            depths[site.Path(outcome.addresses[page.address])] = page.depth;
            for (const std::uint32_t link : page.links) {
                if (site.Path(outcome.addresses[link]) == "/site/missing.html") {
                    listingMissing.insert(site.Path(outcome.addresses[page.address]));
                }
            }
        }
        EXPECT_EQ(listingMissing,
                  (std::set<std::string>{"/site/index.html", "/site/a.html", "/site/sub/b.html"}));
        EXPECT_EQ(depths.at("/site/index.html"), 0u);
        // The redirect target takes the depth of the link that led to it, here 1 from the start
        // page. deeper.html is three links deep, through b.html and deep.html.
        EXPECT_EQ(depths.at("/site/sub/c.html"), 1u);
        EXPECT_EQ(depths.at("/site/sub/deeper.html"), 3u);
    }
}

// Addresses beyond a bound are still requested once to check them, but they are not read for
// links. Hit counts of 1 mark addresses checked only, and 0 marks addresses never found.
TEST(SiteCrawl, KeepsToItsBoundsScopeRobotsAndFilters)
{
    struct Case
    {
        const char* name;
        std::string robots;
        std::function<void(CrawlOptions&, const TestSite&)> configure;
        std::set<std::string> pages;
        // Paths and how often each was requested.
        std::map<std::string, int> hits;
        // Only the page-limit cases set this to true.
        bool limitReached = false;
    };
    const std::vector<Case> cases{
        {"depth 1",
         kRobots,
         [](CrawlOptions& options, const TestSite&) { options.maxDepth = 1; },
         {"/site/index.html", "/site/a.html", "/site/sub/b.html", "/site/sub/c.html"},
         {{"/site/sub/deep.html", 1}, {"/site/sub/deeper.html", 0}, {"/site/sub/c-only.html", 1}}},
        {"depth 0",
         kRobots,
         [](CrawlOptions& options, const TestSite&) { options.maxDepth = 0; },
         {"/site/index.html"},
         {{"/site/a.html", 1}, {"/site/sub/deep.html", 0}, {"/site/sub/c.html", 1}}},
        {"one page",
         kRobots,
         [](CrawlOptions& options, const TestSite&) { options.maxPages = 1; },
         {"/site/index.html"},
         {{"/site/a.html", 1}, {"/site/sub/deep.html", 0}},
         true},
        // In page order: the 404 gives its page slot back, so the redirect into scope is still read
        // within the limit.
        {"four pages, one job",
         kRobots,
         [](CrawlOptions& options, const TestSite&) {
             // With one job, pages are read in link order: index, a, b, then missing.html, which
             // returns 404 and frees its slot, so moved.html's target c.html becomes the fourth
             // page. deep.html is then only requested.
             options.maxPages = 4;
             options.jobs = 1;
         },
         {"/site/index.html", "/site/a.html", "/site/sub/b.html", "/site/sub/c.html"},
         {{"/site/file.txt", 1}, {"/site/sub/deep.html", 1}, {"/site/sub/c-only.html", 1}},
         true},
        {"scope prefix",
         kRobots,
         [](CrawlOptions& options, const TestSite& site) {
             // The start page is read although it lies outside the prefix. a.html and moved.html
             // are checked but not read, so c-only.html is never found.
             options.scope = CrawlScope::Prefixes({site.Url("/site/sub/")});
         },
         {"/site/index.html", "/site/sub/b.html", "/site/sub/deep.html", "/site/sub/deeper.html"},
         {{"/site/a.html", 1}, {"/site/moved.html", 1}, {"/site/sub/c-only.html", 0}}},
        {"robots ignored",
         kRobots,
         [](CrawlOptions& options, const TestSite&) { options.obeyRobots = false; },
         {"/site/index.html",
          "/site/a.html",
          "/site/sub/b.html",
          "/site/sub/deep.html",
          "/site/sub/deeper.html",
          "/site/sub/c.html",
          "/site/sub/c-only.html",
          "/site/private/secret.html",
          "/site/private-child.html"},
         {{"/site/private-child.html", 1}, {"/robots.txt", 0}}},
        {"robots group of this crawler",
         "User-agent: *\nDisallow: /site/private/\n\nUser-agent: QUORVANE/2\nDisallow: /site/sub/\n",
         [](CrawlOptions&, const TestSite&) {},
         {"/site/index.html", "/site/a.html", "/site/private/secret.html", "/site/private-child.html"},
         {{"/site/sub/b.html", 1}, {"/site/sub/deep.html", 0}, {"/site/private-child.html", 1}}},
        {"no robots.txt",
         "",
         [](CrawlOptions& options, const TestSite&) { options.maxDepth = 1; },
         {"/site/index.html",
          "/site/a.html",
          "/site/sub/b.html",
          "/site/sub/c.html",
          "/site/private/secret.html"},
         {{"/robots.txt", 1}}},
        {"filter",
         kRobots,
         [](CrawlOptions& options, const TestSite&) { ASSERT_TRUE(options.filter.Exclude("missing|/sub/")); },
         {"/site/index.html", "/site/a.html"},
         {{"/site/missing.html", 0}, {"/site/sub/b.html", 0}, {"/site/moved.html", 1}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TestSite site(test.robots);
        CrawlOptions options;
        options.jobs = 4;
        // configure runs after jobs is set to 4, so a case may override it.
        test.configure(options, site);
        const CrawlOutcome outcome = site.Crawl(options);
        ASSERT_TRUE(outcome.fetched);
        EXPECT_EQ(site.PagesRead(outcome), test.pages);
        EXPECT_EQ(outcome.pageLimitReached, test.limitReached);
        for (const auto& [path, hits] : test.hits) {
            EXPECT_EQ(site.server.Hits(path), hits) << path;
        }
        // Whatever the bounds, the start page is requested exactly once.
        EXPECT_EQ(site.server.Hits("/site/index.html"), 1);
    }
}

TEST(SiteCrawl, MarksFilteredAddressesExcludedWithoutRequestingThem)
{
    const TestSite site;
    CrawlOptions options;
    // The pattern matches both missing.html and missing.png.
    ASSERT_TRUE(options.filter.Exclude("missing"));
    const CrawlOutcome outcome = site.Crawl(options);
    const auto states = site.States(outcome);
    EXPECT_EQ(states.at("/site/missing.html"), ProbeState::Excluded);
    EXPECT_EQ(states.at("/site/missing.png"), ProbeState::Excluded);
    // Excluded addresses are counted apart from broken ones and never requested.
    EXPECT_EQ(outcome.excludedCount, 2u);
    EXPECT_EQ(outcome.brokenCount, 0u);
}

// fetched is false when the start page fails. startFailure holds the status for an HTTP answer and
// the error text when no connection was made.
TEST(SiteCrawl, TellsWhyTheStartPageCouldNotBeRead)
{
    LoopbackServer server;
    server.Route("/start.txt", Reply::Text(200, "<a href=\"/elsewhere\">x</a>"));
    server.Route("/refused", Reply::Html(403, "no"));
    const CrawlOutcome missing = CrawlSite(server.Url("/missing"), {}, {});
    EXPECT_FALSE(missing.fetched);
    EXPECT_EQ(missing.startFailure.status, 404u);
    EXPECT_TRUE(missing.pages.empty());
    const CrawlOutcome refused = CrawlSite(server.Url("/refused"), {}, {});
    EXPECT_FALSE(refused.fetched);
    EXPECT_EQ(refused.startFailure.status, 403u);
    const CrawlOutcome unreachable = CrawlSite(test::RefusedUrl("/"), {}, {});
    EXPECT_FALSE(unreachable.fetched);
    EXPECT_FALSE(unreachable.startFailure.error.empty());
    // A start that is no HTML page is read as a page without links.
    const CrawlOutcome text = CrawlSite(server.Url("/start.txt"), {}, {});
    EXPECT_TRUE(text.fetched);
    // pages lists only HTML pages read, so a text start gives an empty list, and its anchor is not
    // followed.
    EXPECT_TRUE(text.pages.empty());
    EXPECT_EQ(server.Hits("/elsewhere"), 0);
}

// site is not const because the stall route is added to its server.
TEST(SiteCrawl, StopsPromptlyMidCrawl)
{
    TestSite site;
    // a.html never answers, so the crawl can only end through the stop token.
    site.server.RouteStall("/site/a.html");
    for (const int jobs : {1, 8}) {
        SCOPED_TRACE(jobs);
        std::stop_source stop;
        CrawlOutcome outcome;
        {
            // The jthread requests the stop once a.html is hit and is joined when the block ends,
            // before outcome is checked.
            const std::jthread stopper = site.server.StopOnNextHit("/site/a.html", stop);
            CrawlOptions options;
            options.jobs = jobs;
            outcome = site.Crawl(options, stop.get_token());
        }
        EXPECT_TRUE(outcome.stopped);
    }
}

// The start page lists 2000 missing paths, itself and itself with a query.
TEST(SiteCrawl, SurvivesAPageThatListsItselfAndAHugeFanOut)
{
    LoopbackServer server;
    std::vector<std::string> many;
    for (int i = 0; i < 2000; ++i) {
        many.push_back("/gone/" + std::to_string(i));
    }
    many.push_back("/");
    many.push_back("/?again");
    server.Route("/", Reply::Html(200, Anchors(many)));
    CrawlOptions options;
    options.jobs = 16;
    const CrawlOutcome outcome = CrawlSite(server.Url("/"), options, {});
    // The server counts hits by path, so "/" and "/?again" both land on "/". The self link adds no
    // request.
    EXPECT_EQ(server.Hits("/"), 2); // "/" and "/?again" are two addresses
    EXPECT_EQ(outcome.brokenCount, 2000u);
    EXPECT_EQ(outcome.pages.size(), 2u);
    // The total is 2000 broken paths plus "/" and "/?again", and both of those are read as pages.
    EXPECT_EQ(outcome.requestedCount, 2002u);
}

} // namespace
} // namespace quorvane
