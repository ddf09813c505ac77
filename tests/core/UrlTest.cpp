/*
 * Tests the helpers over libcurl URLs: UrlPart copies one part of a parsed handle or yields
 * nullopt, HostOf gives the host of an address string, and ResolveReference joins a reference to a
 * base. Handles come from curl_url, held by UrlHandle, and are filled with curl_url_set before
 * they are read.
 */
#include "net/Url.h"

#include "net/CurlHandles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvane {
namespace {

TEST(Url, UrlPartCopiesAPartOrGivesNothing)
{
    struct Case
    {
        const char* address;
        CURLUPart part;
        unsigned flags;
        std::optional<std::string> expected;
    };
    // The scheme comes back lowercased, and the flags pass through to libcurl, so
    // CURLU_NO_DEFAULT_PORT drops the port 80 that http implies.
    const Case cases[] = {
        {"http://127.0.0.1:8080/a/b?q=1#top", CURLUPART_HOST, 0, "127.0.0.1"},
        {"http://127.0.0.1:8080/a/b?q=1#top", CURLUPART_PORT, 0, "8080"},
        {"http://127.0.0.1:8080/a/b?q=1#top", CURLUPART_QUERY, 0, "q=1"},
        {"HTTP://127.0.0.1/a", CURLUPART_SCHEME, 0, "http"},
        {"http://127.0.0.1:80/a", CURLUPART_URL, 0, "http://127.0.0.1:80/a"},
        {"http://127.0.0.1:80/a", CURLUPART_URL, CURLU_NO_DEFAULT_PORT, "http://127.0.0.1/a"},
        // Parts the address does not have.
        {"http://127.0.0.1/a", CURLUPART_PORT, 0, std::nullopt},
        {"http://127.0.0.1/a", CURLUPART_FRAGMENT, 0, std::nullopt},
        {"http://127.0.0.1/a", CURLUPART_USER, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " part " + std::to_string(c.part));
        // Each row parses into its own handle; the ASSERTs end the row before UrlPart if libcurl
        // cannot allocate the handle or parse the address.
        const UrlHandle url(curl_url());
        ASSERT_TRUE(url);
        ASSERT_EQ(curl_url_set(url.get(), CURLUPART_URL, c.address, 0), CURLUE_OK);
        EXPECT_EQ(UrlPart(url.get(), c.part, c.flags), c.expected);
    }
}

// A handle never given an address has no parts, not even the whole URL.
TEST(Url, UrlPartOfAnEmptyHandleIsNothing)
{
    const UrlHandle url(curl_url());
    ASSERT_TRUE(url);
    EXPECT_EQ(UrlPart(url.get(), CURLUPART_URL), std::nullopt);
    EXPECT_EQ(UrlPart(url.get(), CURLUPART_HOST), std::nullopt);
}

TEST(Url, HostOfAndResolveReferenceReadTheBaseOrGiveNothing)
{
    struct Case
    {
        const char* base;
        const char* reference;
        const char* host;
        std::optional<std::string> resolved;
    };
    // The space in the reference comes back percent-encoded, and a scheme-relative reference keeps
    // the base's scheme; an unparsable or empty base gives an empty host and no result, even when
    // the reference is itself absolute.
    const Case cases[] = {
        {"http://127.0.0.1:8080/a/b", "../c d", "127.0.0.1", "http://127.0.0.1:8080/c%20d"},
        {"http://[::1]/a", "//127.0.0.1/x", "[::1]", "http://127.0.0.1/x"},
        {"no address", "x", "", std::nullopt},
        {"", "http://127.0.0.1/", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.reference);
        EXPECT_EQ(HostOf(c.base), c.host);
        EXPECT_EQ(ResolveReference(c.base, c.reference), c.resolved);
    }
}

} // namespace
} // namespace quorvane
