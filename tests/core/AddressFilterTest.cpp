/*
 * Tests the address filter: include patterns narrow what is admitted, exclude patterns override
 * them, and a pattern that fails to compile is refused with a reason while the filter stays as it
 * was. Each case builds a fresh filter, so patterns never carry over from one case to the next.
 */
#include "check/AddressFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

TEST(AddressFilter, ExcludeWinsAndIncludeNarrows)
{
    struct Case
    {
        std::vector<std::string> include;
        std::vector<std::string> exclude;
        const char* address;
        bool admitted;
    };
    const Case cases[] = {
        {{}, {}, "http://a.test/x", true},
        {{}, {"/private/"}, "http://a.test/private/x", false},
        {{}, {"/private/"}, "http://a.test/public/x", true},
        {{}, {"^https://"}, "http://a.test/https://", true},
        {{"\\.png$"}, {}, "http://a.test/logo.png", true},
        {{"\\.png$"}, {}, "http://a.test/logo.png?v=2", false},
        {{"a\\.test", "b\\.test"}, {}, "http://b.test/", true},
        {{"a\\.test"}, {"/x$"}, "http://a.test/x", false},
        {{"(?i)LOGO"}, {}, "http://a.test/logo.png", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        AddressFilter filter;
        for (const auto& pattern : c.include) {
            ASSERT_TRUE(filter.Include(pattern)) << filter.ErrorText();
        }
        for (const auto& pattern : c.exclude) {
            ASSERT_TRUE(filter.Exclude(pattern)) << filter.ErrorText();
        }
        EXPECT_EQ(filter.Admits(c.address), c.admitted);
        EXPECT_EQ(filter.IsEmpty(), c.include.empty() && c.exclude.empty());
    }
}

TEST(AddressFilter, BadPatternIsRefusedWithItsReasonAndChangesNothing)
{
    for (const std::string& pattern :
         std::vector<std::string>{"(", "[z-a]", "x{2,1}", "\\", std::string(200'000, '(')}) {
        // Only the first ten characters go into the trace, so the 200,000-character pattern does
        // not flood the failure output.
        SCOPED_TRACE(pattern.substr(0, 10));
        AddressFilter filter;
        EXPECT_FALSE(filter.Include(pattern));
        // rfind at position 0 checks that the error text begins with the quoted pattern and a
        // colon, with the reason after it.
        EXPECT_EQ(filter.ErrorText().rfind("bad pattern \"" + pattern + "\": ", 0), 0u) << filter.ErrorText();
        EXPECT_TRUE(filter.IsEmpty());
        EXPECT_TRUE(filter.Admits("http://a.test/"));
    }
}

} // namespace
} // namespace quorvane
