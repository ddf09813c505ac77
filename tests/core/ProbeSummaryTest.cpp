/*
 * Checks that DescribeProbe turns one probe result into the text shown for a row, and that
 * ReasonPhrase maps status codes to their phrases. Each table case builds a ProbeResult through
 * Probe and compares the whole described text.
 */
#include "check/ProbeSummary.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// One table row holds the address the row asked for, the probe it got and the exact text it must
// produce.
struct DescribeCase
{
    const char* name;
    const char* address;
    ProbeResult probe;
    const char* text;
};

ProbeResult Probe(bool alive, unsigned status, std::string error, std::string finalAddress)
{
    ProbeResult probe;
    probe.alive = alive;
    probe.status = status;
    probe.error = std::move(error);
    probe.finalAddress = std::move(finalAddress);
    return probe;
}

// A final address that differs from the asked one adds a second line naming it, but the slash the
// client appends to a bare host does not count. Status 0 means no response, and an empty error
// falls back to a stock message.
const DescribeCase kDescribeCases[] = {
    {"alive", "http://s/a", Probe(true, 200, "", "http://s/a"), "200 OK"},
    {"missing", "http://s/b", Probe(false, 404, "", "http://s/b"), "404 Not Found"},
    {"unregistered status has no phrase", "http://s/c", Probe(false, 499, "", "http://s/c"), "499"},
    {"redirected",
     "http://s/old",
     Probe(true, 200, "", "http://s/new"),
     "200 OK\nRedirected to http://s/new"},
    {"redirected to a missing page",
     "http://s/old",
     Probe(false, 410, "", "http://s/gone"),
     "410 Gone\nRedirected to http://s/gone"},
    {"no response",
     "http://s/d",
     Probe(false, 0, "Couldn't connect to server", ""),
     "No response: Couldn't connect to server"},
    {"no response and no message", "http://s/e", Probe(false, 0, "", ""), "No response: The request failed"},
    {"trailing slash added by the client is no redirect",
     "http://s",
     Probe(true, 200, "", "http://s/"),
     "200 OK"},
};

} // namespace

TEST(ProbeSummary, SaysWhyARowHasItsMark)
{
    for (const auto& c : kDescribeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescribeProbe(c.address, c.probe), c.text);
    }
}

TEST(ProbeSummary, ReasonPhrasesOfCommonCodes)
{
    EXPECT_EQ(ReasonPhrase(301), "Moved Permanently");
    EXPECT_EQ(ReasonPhrase(503), "Service Unavailable");
    // Zero and unregistered codes give an empty phrase, which is why the 499 case shows only the
    // number.
    EXPECT_EQ(ReasonPhrase(0), "");
    EXPECT_EQ(ReasonPhrase(999), "");
}
