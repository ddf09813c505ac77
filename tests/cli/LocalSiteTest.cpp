/*
 * Runs the "check" and "links" commands on a local site kept in a TempFolder: pages are read from
 * disk and their file links are judged on disk, while web links go to a LoopbackServer. The
 * LocalSiteTest fixture writes three pages that link to each other, to a folder, to a missing file
 * and to the server, and Address turns a path inside the site into the file address that the
 * output shows. Standard output is a tab-separated heading row, then one state, address and reason
 * row per link. The exit status is 0 when every link is ok, 1 when any is broken, 3 when the page
 * cannot be read and 2 for usage errors. The cases cover how the site's folder is chosen (the
 * page's folder, --site-root, or --base with standard input), fragments, and links that leave that
 * folder through dot segments, percent-encoding, absolute file addresses or symbolic links.
 */
#include "reader/LocalFiles.h"
#include "reader/SiteFolder.h"
#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace quorvane::cli {
namespace {

using quorvane::test::LoopbackServer;
using quorvane::test::Reply;
using quorvane::test::TempFolder;

// A built site: pages with relative, root-relative and web links, one of each kind missing.
class LocalSiteTest : public testing::Test
{
protected:
    LocalSiteTest()
    {
        // Only these two routes exist; /about.html on the server has none and is expected to
        // answer 404 Not Found.
        m_server.Route("/ok.html", Reply::Html(200, "ok"));
        m_server.Route("/docs/ok.html", Reply::Html(200, "ok"));
        m_site.Write("index.html",
                     "<a href=\"blog/\">blog</a><a href=\"/about.html\">about</a><a href=\"" +
                         m_server.Url("/ok.html") + "\">web</a>");
        m_site.Write("about.html", "<a href=\"index.html\">home</a>");
        // gone.html is never written, so ../gone.html is the site's one dangling link, and from
        // blog/ it points at the site's top.
        m_site.Write("blog/index.html", "<a href=\"/about.html\">about</a><a href=\"../gone.html\">gone</a>");
    }

    [[nodiscard]] std::string Address(const std::string& path) const
    {
        // Appends path after a slash to the folder's file address, so Address("") ends in a slash
        // and names the folder itself.
        return FileAddressOf(m_site.Path()) + "/" + path;
    }

    LoopbackServer m_server;
    TempFolder m_site;
};

TEST_F(LocalSiteTest, PageIsReadFromDiskAndItsFileLinksAreJudgedThere)
{
    const std::string site = m_site.Path().string();
    // Rows follow the order of index.html's links: the blog folder, the root-relative about page
    // resolved at the site's top, then the web link with its HTTP status.
    const std::string okRows = "ok\t" + Address("blog/") + "\tthe folder has an index.html\n" + "ok\t" +
                               Address("about.html") + "\tthe file exists\n" + "ok\t" +
                               m_server.Url("/ok.html") + "\t200 OK\n";
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        std::string rows; // after the heading
    };
    // The site given as a folder with or without a slash, as its index file, or as a file address
    // is expected to read index.html with the site's folder as the root; --jobs 1 gives the same
    // rows.
    const Case cases[] = {
        {{site}, 0, okRows},
        {{site + "/"}, 0, okRows},
        {{site + "/index.html"}, 0, okRows},
        {{Address("index.html")}, 0, okRows},
        {{"--jobs", "1", Address("")}, 0, okRows},
        // The blog's folder is the site unless the site's folder is given: "/about.html" leads into
        // it, and "../gone.html" out of it.
        {{site + "/blog"},
         1,
         "broken\t" + Address("blog/about.html") + "\tNo such file or folder\n" + "broken\t" +
             Address("gone.html") + "\toutside the site's folder\n"},
        {{"--site-root", site, site + "/blog/index.html"},
         1,
         "ok\t" + Address("about.html") + "\tthe file exists\n" + "broken\t" + Address("gone.html") +
             "\tNo such file or folder\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::vector<std::string> arguments = {"check"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const test::CliRun run = test::RunInProcess(arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Every run starts with the same heading row, whether its links are ok or broken.
        EXPECT_EQ(run.out, "heading\tLinks Detected:\n" + c.rows);
    }
}

TEST_F(LocalSiteTest, RelativePathIsReadFromTheCurrentFolder)
{
    test::CliRun nested;
    test::CliRun up;
    test::CliRun plain;
    {
        // The three runs sit inside this block so that they see blog/ as the current folder while
        // inBlog lives.
        const quorvane::test::InFolder inBlog(m_site.Path() / "blog");
        nested = test::RunInProcess({"check", "./index.html"});
        // ../about.html is read from the site's top, where its folder becomes the root and its one
        // link, index.html, exists.
        up = test::RunInProcess({"check", "../about.html"});
        // links lists ../gone.html fully resolved, even though check calls it broken.
        plain = test::RunInProcess({"links", "index.html"});
    }
    EXPECT_EQ(nested.status, 1) << nested.err;
    EXPECT_NE(nested.out.find("broken\t" + Address("gone.html")), std::string::npos) << nested.out;
    EXPECT_EQ(up.status, 0) << up.err;
    EXPECT_EQ(up.out, "heading\tLinks Detected:\nok\t" + Address("index.html") + "\tthe file exists\n");
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find(Address("gone.html")), std::string::npos) << plain.out;
}

TEST_F(LocalSiteTest, MissingPageIsNotFetched)
{
    // A missing file, and a missing folder given as a file address, both fail before any link is
    // checked, with one failure row.
    for (const std::string& missing : {m_site.Path().string() + "/nothing.html", Address("nothing/")}) {
        SCOPED_TRACE(missing);
        const test::CliRun run = test::RunInProcess({"check", missing});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, "failure\tUnable to Get Links at URL...\tNo such file or folder\n");
    }
    // empty is never written, so this folder does not exist either.
    const test::CliRun folder = test::RunInProcess({"check", (m_site.Path() / "empty").string()});
    EXPECT_EQ(folder.status, 3);
}

TEST_F(LocalSiteTest, FragmentsOfLocalPagesAreLookedForInTheFiles)
{
    // #install matches an id on the same page and #gone matches none. blog/#top is expected ok
    // with the folder reason, although blog/index.html has no id top. #none is looked for inside
    // about.html.
    m_site.Write("guide.html",
                 "<h2 id=\"install\">Install</h2><a href=\"#install\">i</a><a href=\"#gone\">g</a>"
                 "<a href=\"blog/#top\">t</a><a href=\"about.html#none\">a</a>");
    const test::CliRun run =
        test::RunInProcess({"check", "--check-fragments", (m_site.Path() / "guide.html").string()});
    EXPECT_EQ(run.status, 1) << run.err;
    // The rows keep the fragment in the address, and a found fragment keeps the file's own reason.
    EXPECT_EQ(run.out,
              "heading\tLinks Detected:\n"
              "ok\t" +
                  Address("guide.html#install") + "\tthe file exists\n" + "broken\t" +
                  Address("guide.html#gone") + "\tno element with id \"gone\"\n" + "ok\t" +
                  Address("blog/#top") + "\tthe folder has an index.html\n" + "broken\t" +
                  Address("about.html#none") + "\tno element with id \"none\"\n");
}

TEST_F(LocalSiteTest, StandardInputIsThePageWithTheBaseGiven)
{
    const std::string page = "<a href=\"ok.html\">ok</a><a href=\"/about.html\">about</a>";
    // The page comes from standard input, and --base, here a web address, decides how its links
    // resolve: ok.html under /docs/, and /about.html at the server's root, which has no route.
    const test::CliRun web =
        test::RunInProcess({"check", "-", "--base", m_server.Url("/docs/")}, {}, false, page);
    EXPECT_EQ(web.status, 1) << web.err;
    EXPECT_EQ(web.out,
              "heading\tLinks Detected:\n"
              "ok\t" +
                  m_server.Url("/docs/ok.html") + "\t200 OK\n" + "broken\t" + m_server.Url("/about.html") +
                  "\t404 Not Found\n");
    // With a file as --base the same links are judged on disk with its folder as the root; --base
    // may stand before or after "-".
    const test::CliRun local =
        test::RunInProcess({"check", "--base", m_site.Path().string() + "/index.html", "-"}, {}, false, page);
    EXPECT_EQ(local.status, 1) << local.err;
    EXPECT_EQ(local.out,
              "heading\tLinks Detected:\n"
              "broken\t" +
                  Address("ok.html") + "\tNo such file or folder\n" + "ok\t" + Address("about.html") +
                  "\tthe file exists\n");
}

// Where a page of the confined site is and how it is given to the check.
enum class PageAt
{
    Top,            // site/index.html, its folder the site's
    DeeperWithRoot, // site/blog/post.html with --site-root site
    StandardInput,  // "check -" with --base site/index.html
};

// Each case writes a page with a single link, runs check on it, and expects just the heading row
// and one result row.
TEST(LocalSiteFolder, LinksThatLeaveTheSitesFolderAreBrokenWhateverTheyName)
{
    // The site sits beside files that exist, so that only the folder's edge can make them broken.
    const TempFolder top;
    const std::filesystem::path site = top.Path() / "site";
    top.Write("secret.html", "secret");
    // site2 begins with the same characters as site, so it can only be kept out by comparing whole
    // path components.
    top.Write("site2/page.html", "the site's neighbour, whose name begins like it");
    top.Write("elsewhere/index.html", "elsewhere");
    top.Write("elsewhere/page.html", "elsewhere");
    top.Write("site/page.html", "page");
    top.Write("site/blog/index.html", "blog");
    top.Write("site/shelf/notes.txt", "notes");
    // Relative symlink targets resolve from the link's own folder: inlink and indir stay inside
    // site, outlink reaches top's secret.html, outdir is absolute and outside, shelf/index.html
    // climbs two levels to secret.html, and up is site's parent.
    std::filesystem::create_symlink("page.html", site / "inlink.html");
    std::filesystem::create_symlink("blog", site / "indir");
    std::filesystem::create_symlink("../secret.html", site / "outlink.html");
    std::filesystem::create_symlink(top.Path() / "elsewhere", site / "outdir");
    std::filesystem::create_symlink("../../secret.html", site / "shelf" / "index.html");
    std::filesystem::create_symlink("..", site / "up");
    // kOutsideSiteFolder holds the reason that LocalSiteTest spells out as "outside the site's
    // folder".
    const std::string outside(kOutsideSiteFolder);
    struct Case
    {
        std::string href;
        std::string state;
        std::string reason;
        // page defaults to Top, so most cases leave it out.
        PageAt page = PageAt::Top;
    };
    // Climbs written plainly, after a leading slash, percent-encoded in either letter case, or
    // with encoded slashes must all land outside, as must links whose names lie inside but whose
    // symlink targets do not. blog/%2e%2e/page.html shows that an encoded climb which stays inside
    // is still followed and found.
    const Case cases[] = {
        {"../secret.html", "broken", outside},
        {"../nothing.html", "broken", outside},
        {"../site2/page.html", "broken", outside},
        {"/../secret.html", "broken", outside},
        {"%2e%2e/secret.html", "broken", outside},
        {"%2E%2e/secret.html", "broken", outside},
        {"..%2fsecret.html", "broken", outside},
        {"blog%2f..%2f..%2fsecret.html", "broken", outside},
        {FileAddressOf(top.Path() / "secret.html"), "broken", outside},
        {"outlink.html", "broken", outside},
        {"outdir/page.html", "broken", outside},
        {"outdir/", "broken", outside},
        {"shelf/", "broken", outside},
        {"up/secret.html", "broken", outside},
        {"page.html", "ok", "the file exists"},
        {"inlink.html", "ok", "the file exists"},
        {"indir/", "ok", "the folder has an index.html"},
        {"blog/%2e%2e/page.html", "ok", "the file exists"},
        {FileAddressOf(site / "page.html"), "ok", "the file exists"},
        {"missing.html", "broken", "No such file or folder"},
        {"/page.html", "ok", "the file exists", PageAt::DeeperWithRoot},
        {"/../../secret.html", "broken", outside, PageAt::DeeperWithRoot},
        {"../../secret.html", "broken", outside, PageAt::DeeperWithRoot},
        {"../secret.html", "broken", outside, PageAt::StandardInput},
        {"inlink.html", "ok", "the file exists", PageAt::StandardInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        const std::string page = "<a href=\"" + c.href + "\">link</a>";
        test::CliRun run;
        if (c.page == PageAt::Top) {
            // Write returns the written file's path, and each Top case overwrites the same
            // site/index.html.
            run = test::RunInProcess({"check", top.Write("site/index.html", page).string()});
        } else if (c.page == PageAt::DeeperWithRoot) {
            run = test::RunInProcess(
                {"check", "--site-root", site.string(), top.Write("site/blog/post.html", page).string()});
        } else {
            run =
                test::RunInProcess({"check", "-", "--base", (site / "index.html").string()}, {}, false, page);
        }
        // A missing file inside the site is broken with the file-system reason, not the outside
        // one.
        EXPECT_EQ(run.status, c.state == "ok" ? 0 : 1) << run.err;
        const std::string heading = "heading\tLinks Detected:\n";
        EXPECT_TRUE(run.out.starts_with(heading + c.state + "\t")) << run.out;
        EXPECT_TRUE(run.out.ends_with("\t" + c.reason + "\n")) << run.out;
        // Two newlines allow only the heading and one result row, so no case may add a failure row
        // or a second link.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
    }
}

TEST_F(LocalSiteTest, AddressesThatNameNothingToCheckAreUsageErrors)
{
    const std::string site = m_site.Path().string();
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Schemes other than http and file, a file address with a host, "-" without --base, --base
    // with a page not read from standard input, --site-root with a web page, and a --site-root
    // that does not exist are all rejected before any check.
    const Case cases[] = {
        {{"check", "ftp://127.0.0.1/x"}, "cannot check 'ftp:' addresses"},
        {{"check", "mailto:someone@example.org"}, "cannot check 'mailto:' addresses"},
        {{"links", "gopher://127.0.0.1/"}, "cannot check 'gopher:' addresses"},
        {{"check", "file://server/share/index.html"}, "names no file on this computer"},
        {{"check", "-"}, "needs --base ADDRESS"},
        {{"check", "--base", m_server.Url("/"), site}, "--base is for a page read from standard input"},
        {{"check", "--site-root", site, m_server.Url("/")}, "--site-root is for a page of a local site"},
        {{"check", "--site-root", site + "/nothing", site}, "--site-root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const test::CliRun run = test::RunInProcess(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // The server was never asked for /, so the --site-root case with a web address fails before
    // any request is made.
    EXPECT_EQ(m_server.Hits("/"), 0);
}

} // namespace
} // namespace quorvane::cli
