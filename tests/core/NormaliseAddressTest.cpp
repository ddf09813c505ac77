#include "reader/NormaliseAddress.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(NormaliseAddress, TrimsAndKeepsOrAddsTheScheme)
{
    struct Case
    {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"server/docs/", "http://server/docs/"},
        {" \tserver/docs/ \r\n", "http://server/docs/"},
        {"http://server/", "http://server/"},
        {"HTTP://Server/Docs", "http://Server/Docs"},
        {"https://server/", "https://server/"},
        {"  HtTpS://server/", "https://server/"},
        {"ftp://server/", "http://ftp://server/"},
        {"http:/server", "http://http:/server"},
        {"httpsx://server", "http://httpsx://server"},
        {"", "http://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NormaliseAddress(c.typed), c.expected);
    }
}

} // namespace
} // namespace quorvane
