#include "reader/LinkResolver.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace quorvane
