/*
 * Checks LinkResolver's Base and Resolve against tables of page addresses. Base lowercases the
 * scheme, drops a default port and a fragment, and is empty unless the page is http or https.
 * Resolve gives nullopt for values it refuses.
 */
#include "reader/LinkResolver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvane {
namespace {

TEST(LinkResolver, BaseIsKeptWithoutFragmentAndOnlyForWebAddresses)
{
    struct Case
    {
        const char* pageAddress;
        const char* base;
    };
    const Case cases[] = {
        {"http://server/docs/page.html#part", "http://server/docs/page.html"},
        {"HTTPS://server:443", "https://server/"},
        {"ftp://server/", ""},
        {"server/docs/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageAddress);
        EXPECT_EQ(LinkResolver(c.pageAddress).Base(), c.base);
    }
}

TEST(LinkResolver, PagesOfALocalSiteListFileAddressesAndRootTheirAbsolutePaths)
{
    struct Case
    {
        const char* pageAddress;
        const char* siteFolder;
        const char* value;
        std::optional<std::string> resolved;
    };
    // A site folder only roots absolute paths for file: pages; without one, "/css/x.css" lands at
    // the file system root, and on an http page the host stays the root. A space is
    // percent-encoded and ftp: is refused.
    const Case cases[] = {
        {"file:///site/blog/post.html", "file:///site/", "a.html", "file:///site/blog/a.html"},
        {"file:///site/blog/post.html", "file:///site/", "../index.html", "file:///site/index.html"},
        // A query means nothing to a file, and libcurl drops it.
        {"file:///site/blog/post.html", "file:///site/", "/css/x.css?v=1", "file:///site/css/x.css"},
        {"file:///site/blog/post.html", "file:///site/", "/a b.html", "file:///site/a%20b.html"},
        {"file:///site/blog/post.html", "file:///site/", "#part", "file:///site/blog/post.html#part"},
        {"file:///site/blog/post.html", "file:///site/", "file:///etc/hosts", "file:///etc/hosts"},
        {"file:///site/blog/post.html", "file:///site/", "http://127.0.0.1/x", "http://127.0.0.1/x"},
        {"file:///site/blog/post.html", "file:///site/", "ftp://127.0.0.1/x", std::nullopt},
        {"file:///site/blog/post.html", "", "/css/x.css", "file:///css/x.css"},
        // Only a local page lists file: addresses, and only it has a site folder.
        {"http://127.0.0.1/page.html", "", "file:///etc/hosts", std::nullopt},
        {"http://127.0.0.1/page.html", "file:///site/", "/x.html", "http://127.0.0.1/x.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pageAddress) + " " + c.value);
        EXPECT_EQ(LinkResolver(c.pageAddress, c.siteFolder).Resolve(c.value), c.resolved);
    }
}

} // namespace
} // namespace quorvane
