#include "reader/LinkResolver.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(LinkResolver, ShortcutForPlainReferencesAgreesWithLibcurl)
{
    const char* const bases[] = {"http://server/docs/page.html",
                                 "http://server",
                                 "https://Host:8443/a/b/?q=1#f",
                                 "http://h:80/dir/",
                                 "http://user@[::1]/x/y"};
    const char* const values[] = {"x",
                                  "a/b.html",
                                  "/c",
                                  "/",
                                  "a/",
                                  "g?h=i&j=k",
                                  "~u/v-w_x.y",
                                  "....",
                                  "a/..",
                                  "./a",
                                  "../b",
                                  "/e//f",
                                  "?q",
                                  "x?a/b?c",
                                  "A.Z_9",
                                  "a/./b",
                                  "//cdn",
                                  "..",
                                  "x#y",
                                  "a%20b",
                                  "a:b",
                                  "x?",
                                  "x?a?",
                                  "b/?",
                                  "http://other/x",
                                  "https://a.b-c/d?e=f",
                                  "http://1.2.3/x",
                                  "http://0x7f.1/x",
                                  "http://h:80/x",
                                  "http://H/x",
                                  "http://h",
                                  "http://h./x",
                                  "http://.h/x",
                                  "http://h..i/x",
                                  "http://u@h/x",
                                  "HTTP://h/x",
                                  "http://h/x?",
                                  "http://h/./x",
                                  "http://h//x",
                                  "http://h/a%41",
                                  "http://xn--bcher-kva.example/",
                                  "http://h-/x"};
    for (const char* base : bases) {
        const LinkResolver resolver(base);
        ASSERT_FALSE(resolver.Base().empty()) << base;
        for (const char* value : values) {
            SCOPED_TRACE(std::string(base) + " + " + value);
            EXPECT_EQ(resolver.Resolve(value), resolver.ResolveThroughLibcurl(value));
        }
    }
}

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

} // namespace
} // namespace quorvane
