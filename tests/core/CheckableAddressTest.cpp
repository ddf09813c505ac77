/*
 * Tests HasCheckableScheme. It accepts http and https in any case, bare hosts and host:port forms,
 * and ignores surrounding spaces. Every other scheme is refused.
 */
#include "check/CheckableAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

struct Case
{
    const char* typed;
    bool checkable;
};

TEST(CheckableAddressTest, TakesWebAddressesAndHostsButRefusesOtherSchemes)
{
    // A colon counts as a port only when digits follow. "localhost:" and "host:80x" are refused,
    // while "localhost:8080" and "example.com:80#top" pass.
    const Case cases[] = {
        {"example.com", true},
        {"example.com/path", true},
        {"http://example.com", true},
        {"HTTPS://example.com", true},
        {"  https://example.com  ", true},
        {"localhost:8080", true},
        {"localhost:8080/docs?x=1", true},
        {"127.0.0.1:9/page.html", true},
        {"example.com:80#top", true},
        {"ftp://x", false},
        {"file:///x", false},
        {"mailto:x", false},
        {"javascript:alert(1)", false},
        {"news:comp.lang", false},
        {"localhost:", false},
        {"host:80x", false},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(HasCheckableScheme(entry.typed), entry.checkable) << entry.typed;
    }
}

} // namespace
} // namespace quorvane
