#include "net/StatusLine.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quorvane {
namespace {

TEST(StatusLine, StrictAndLenientReadersFindTheirThreeDigits)
{
    struct Case
    {
        std::string_view line;
        unsigned parsed;
        unsigned found;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n", 200, 200},
        {"HTTP/2 404\r\n", 404, 404},
        {"HTTP/1.1 301", 301, 301},
        // Only the first three digits count.
        {"HTTP/1.1 2000 OK", 200, 200},
        // The strict reader looks right after the first space, the lenient one anywhere.
        {"HTTP/1.1 20 OK 404", 0, 404},
        {"HTTP/123 200 OK", 200, 123},
        {"HTTP/1.1  200 OK", 0, 200},
        {"HTTP/1.1 2x0 503", 0, 503},
        // A code of 000 is a code: the lenient reader does not go on to a later one.
        {"HTTP/1.1 000 x 404", 0, 0},
        {"HTTP/1.1 +20 OK", 0, 0},
        {"HTTP/1.1 20\r\n", 0, 0},
        {"HTTP/1.1 ", 0, 0},
        {"HTTP/1.1", 0, 0},
        {"12", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseStatusCode(c.line), c.parsed);
        EXPECT_EQ(FindStatusCode(c.line), c.found);
    }
}

} // namespace
} // namespace quorvane
