/*
 * Checks that headers given with --header, here a bearer token and a cookie, reach only the server
 * the user named, and that --header-all sends them everywhere. Two LoopbackServers on different
 * loopback addresses serve a site whose pages link and redirect to the other server. After each
 * run, every server is asked what it last received at a path. A last test adds a TLS server to
 * check that headers meant for an https site do not follow links or redirects to plain http.
 */
#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvane::cli {
namespace {

using quorvane::test::LoopbackServer;
using quorvane::test::Reply;

// What a server received under the user's headers, at one path.
struct Received
{
    // requested comes from the hit count; token and cookie are true only for the exact header
    // values the tests send, so any other value counts as absent.
    bool requested = false;
    bool token = false;
    bool cookie = false;
};

Received At(const LoopbackServer& server, const std::string& path)
{
    // Only the last request to the path is inspected, so an earlier request there with or without
    // the headers goes unseen.
    const auto headers = server.LastRequest(path).headers;
    const auto has = [&headers](const char* name, const char* value) {
        const auto found = headers.find(name);
        return found != headers.end() && found->second == value;
    };
    return {server.Hits(path) > 0, has("Authorization", "Bearer T"), has("Cookie", "u=1")};
}

// Site A, whose preview the user's token opens, on 127.0.0.1, and another server B on 127.0.0.2
// that A's pages link and redirect to.
struct TwoServers
{
    TwoServers()
        : m_other("127.0.0.2")
    {
        // The other server's base address, used for the absolute link and for both redirect
        // targets.
        const std::string b = m_other.Url("");
        m_site.Route("/docs/page.html",
                     Reply::Html(200,
                                 "<a href=\"own.html\">own</a><a href=\"/docs/to-b\">hop</a>"
                                 "<a href=\"" +
                                     b + "/link\">b</a>"));
        m_site.Route("/docs/own.html", Reply::Html(200, "<p>own</p>"));
        m_site.Route("/docs/to-b", Reply::Redirect(302, b + "/hop"));
        m_site.Route("/docs/start-to-b", Reply::Redirect(302, b + "/page.html"));
        m_other.Route("/page.html", Reply::Html(200, "<a href=\"/link2\">b's own</a>"));
        for (const char* path : {"/link", "/hop", "/link2"}) {
            m_other.Route(path, Reply::Html(200, "<p>b</p>"));
        }
    }

    LoopbackServer m_site;
    LoopbackServer m_other;
};

std::vector<std::string> WithHeaders(std::vector<std::string> arguments, const char* option = "--header")
{
    // Inserts both option pairs right after the command name, so arguments must already hold the
    // command; the option is a parameter so the same pairs can be given as --header-all.
    arguments.insert(arguments.begin() + 1, {option, "Authorization: Bearer T", option, "Cookie: u=1"});
    return arguments;
}

class RequestHeadersTest : public testing::Test, protected TwoServers
{};

TEST_F(RequestHeadersTest, GoToTheCheckedSiteAndNeverToAnotherServer)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<std::string>(const TwoServers&)> arguments;
        std::vector<const char*> siteReceives;
        std::vector<const char*> otherIsAsked;
    };
    const std::vector<Case> cases = {
        {"a link, and a redirect of a link",
         [](const TwoServers& s) {
             return std::vector<std::string>{"check", s.m_site.Url("/docs/page.html")};
         },
         {"/docs/page.html", "/docs/own.html", "/docs/to-b"},
         {"/link", "/hop"}},
        {"a start page that redirects away",
         [](const TwoServers& s) {
             return std::vector<std::string>{"check", s.m_site.Url("/docs/start-to-b")};
         },
         {"/docs/start-to-b"},
         {"/page.html", "/link2"}},
        {"probe",
         [](const TwoServers& s) {
             return std::vector<std::string>{"probe", s.m_site.Url("/docs/to-b")};
         },
         {"/docs/to-b"},
         {"/hop"}},
        {"a crawl, robots.txt included",
         [](const TwoServers& s) {
             return std::vector<std::string>{"check", "--recurse", s.m_site.Url("/docs/page.html")};
         },
         {"/robots.txt", "/docs/page.html", "/docs/own.html", "/docs/to-b"},
         {"/link", "/hop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pair of servers per case, so hits and requests from an earlier case cannot
        // satisfy this one.
        const TwoServers servers;
        const test::CliRun run = test::RunInProcess(WithHeaders(c.arguments(servers)));
        // Status 0 or 1 is accepted, since the cases only need the run to finish, not every link
        // to pass.
        EXPECT_LT(run.status, 2) << run.err;
        for (const char* path : c.siteReceives) {
            const Received received = At(servers.m_site, path);
            EXPECT_TRUE(received.requested && received.token && received.cookie) << "site " << path;
        }
        // Each listed path must really be requested, otherwise the header check below would pass
        // without anything being sent.
        for (const char* path : c.otherIsAsked) {
            const Received received = At(servers.m_other, path);
            EXPECT_TRUE(received.requested) << "other " << path;
            EXPECT_FALSE(received.token || received.cookie) << "other " << path;
        }
    }
}

TEST_F(RequestHeadersTest, HeaderAllGoesToEveryServerOnPurpose)
{
    const test::CliRun run =
        test::RunInProcess(WithHeaders({"check", m_site.Url("/docs/page.html")}, "--header-all"));
    // Here the run must end with status 0, and both the link and the redirect target on the other
    // server carry both headers.
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* path : {"/link", "/hop"}) {
        const Received received = At(m_other, path);
        EXPECT_TRUE(received.token && received.cookie) << path;
    }
    EXPECT_TRUE(At(m_site, "/docs/own.html").token);
}

TEST_F(RequestHeadersTest, NeverLeaveHttpsForPlainHttp)
{
    // The crawl's scope names the plain-http server as well, on the same machine: still no token
    // there, since the site was asked for over https.
    quorvane::test::UntrustedTlsServer secure;
    // The secure page reaches the plain site's /docs/own.html both by a direct link and by its own
    // redirect.
    secure.Route("/docs/page.html",
                 Reply::Html(200,
                             "<a href=\"" + m_site.Url("/docs/own.html") +
                                 "\">plain</a>"
                                 "<a href=\"/docs/down\">down</a>"));
    secure.Route("/docs/down", Reply::Redirect(302, m_site.Url("/docs/own.html")));
    // --insecure lets the run accept the test server's certificate, and the two scopes put the
    // plain site inside the crawl.
    const test::CliRun run = test::RunInProcess(WithHeaders({"check",
                                                             "--insecure",
                                                             "--recurse",
                                                             "--scope",
                                                             secure.Url("/docs/"),
                                                             "--scope",
                                                             m_site.Url("/docs/"),
                                                             secure.Url("/docs/page.html")}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(At(secure, "/docs/page.html").token);
    // At sees only the last request to own.html, which must have happened and must carry neither
    // header.
    const Received plain = At(m_site, "/docs/own.html");
    EXPECT_TRUE(plain.requested);
    EXPECT_FALSE(plain.token || plain.cookie);
}

} // namespace
} // namespace quorvane::cli
