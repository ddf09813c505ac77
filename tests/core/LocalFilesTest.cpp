/*
 * Tests the local-file side of the reader: turning paths into file addresses and back, probing a
 * file address against a site folder, deciding whether a path lies inside a site folder, and
 * reading a page from disk under a size cap. Each test runs a table of cases under SCOPED_TRACE,
 * so a failure names the input that caused it. The probe and read tests write real files into a
 * TempFolder, so their outcomes depend on what that folder holds when the test runs.
 */
#include "reader/LocalFiles.h"

#include "check/LocalProbe.h"
#include "reader/SiteFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(LocalFiles, PathsAndFileAddressesMakeTheRoundTrip)
{
    // The paths hold a space, a percent sign, '#' and '?', non-ASCII letters, and the bare root.
    // For each one the loop checks that the address has no raw space, '#' or '?', and that
    // LocalPathOf gives back exactly the starting path.
    for (const char* path :
         {"/site/index.html", "/a b/c d.html", "/100%.html", "/x#y?z.html", "/über/ß.html", "/"}) {
        SCOPED_TRACE(path);
        const std::string address = FileAddressOf(path);
        EXPECT_TRUE(address.starts_with("file:///")) << address;
        EXPECT_EQ(address.find_first_of(" #?"), std::string::npos) << address;
        EXPECT_EQ(LocalPathOf(address), std::filesystem::path(path)) << address;
    }
    struct Case
    {
        const char* address;
        std::optional<std::filesystem::path> path;
    };
    // Decoding drops the query and fragment, takes the scheme in any case and the host localhost,
    // and gives nullopt for another host, an escaped NUL byte, or any scheme other than file.
    const Case cases[] = {
        {"file:///site/a%20b.html?x=1#top", "/site/a b.html"},
        {"FILE://localhost/site/", "/site/"},
        {"file://server/share/a.html", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {"http://127.0.0.1/", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(LocalPathOf(c.address), c.path);
    }
}

TEST(LocalFiles, AddressesAreJudgedAsTheSitesServerWouldServeThem)
{
    // The three folders cover three cases: a plain file, a folder holding index.html, and a folder
    // with files but no index.html.
    test::TempFolder site;
    site.Write("page.html", "<p>page");
    site.Write("blog/index.html", "<p>blog");
    site.Write("empty/notes.txt", "notes");
    const std::string root = FileAddressOf(site.Path());
    struct Case
    {
        std::string address;
        bool alive;
        std::string reason; // why, or the failure
    };
    // The reason is compared with why when the address is alive and with error when it is broken.
    // A folder counts as alive with or without its trailing slash if it holds index.html. A path
    // that goes on past a file is reported missing, and another host gets its own message.
    const Case cases[] = {
        {root + "/page.html", true, "the file exists"},
        {root + "/page.html?v=2#part", true, "the file exists"},
        {root + "/blog/", true, "the folder has an index.html"},
        {root + "/blog", true, "the folder has an index.html"},
        {root + "/empty/", false, "The folder has no index.html"},
        {root + "/missing.html", false, "No such file or folder"},
        {root + "/page.html/more", false, "No such file or folder"},
        {"file://server/page.html", false, "Not a file on this computer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const ProbeResult result = ProbeLocalFile(c.address, SiteFolder(site.Path()));
        EXPECT_EQ(result.alive, c.alive);
        EXPECT_EQ(result.verdict, c.alive ? Verdict::Alive : Verdict::Broken);
        EXPECT_EQ(c.alive ? result.why : result.error, c.reason);
    }
}

TEST(LocalFiles, ASiteFolderHoldsWhatLiesBelowItNameByName)
{
    struct Case
    {
        SiteFolder folder;
        const char* path;
        bool held;
    };
    // Holds judges paths name by name after resolving "..". So "/srv/site2" is outside
    // "/srv/site/" even though its text begins the same way, and "/srv/site/blog/../../x" is
    // outside too. A relative path, a relative folder or an empty folder holds nothing, while
    // WholeDisk holds even a path that climbs out of the site.
    const SiteFolder site("/srv/site/");
    const Case cases[] = {
        {site, "/srv/site", true},
        {site, "/srv/site/", true},
        {site, "/srv/site/blog/../page.html", true},
        {site, "/srv/site/../site/page.html", true},
        {site, "/srv/site2/page.html", false},
        {site, "/srv/site/../site2", false},
        {site, "/srv/site/blog/../../x", false},
        {site, "/srv", false},
        {site, "srv/site/page.html", false},
        {SiteFolder("srv/site"), "/srv/site/page.html", false},
        {SiteFolder(), "/srv/site/page.html", false},
        {SiteFolder::WholeDisk(), "/srv/site/../../etc/hostname", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.folder.Holds(c.path), c.held);
    }
}

TEST(LocalFiles, APageIsReadWholeUnlessItIsTooLarge)
{
    test::TempFolder site;
    std::string text;
    std::string error;
    EXPECT_TRUE(ReadLocalFile(site.Write("page.html", "<a href=x>x</a>"), text, error));
    EXPECT_EQ(text, "<a href=x>x</a>");
    const std::filesystem::path large = site.Write("large.html", "");
    // One byte over kMaxLocalPage is the smallest size that must be refused.
    std::filesystem::resize_file(large, kMaxLocalPage + 1); // sparse: costs no disk
    EXPECT_FALSE(ReadLocalFile(large, text, error));
    EXPECT_EQ(error, "The file is larger than 64 MB");
    // The same error string is reused, so each failure must overwrite the message left by the one
    // before.
    EXPECT_FALSE(ReadLocalFile(site.Path() / "missing.html", text, error));
    EXPECT_EQ(error, "No such file or folder");
}

} // namespace
} // namespace quorvane
