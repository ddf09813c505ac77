/*
 * Tests DirectHttpClient against loopback servers. Request sends a GET or a form POST and returns
 * a pointer into responseBuffer, which holds the whole body, NUL bytes included. It also fills
 * headerBlock with the response header lines, each ended by a NUL. GetStatusCode and
 * FindHeaderEntry read headerBlock. On failure Request returns null and sets lastErrorCode, either
 * a libcurl CURLE code or the client's own kNoAddress, along with lastErrorText. The failure
 * fixture checks that a failure clears headerBlock but keeps the previous body, and that bad
 * addresses or arguments send nothing.
 */
#include "http/DirectHttpClient.h"

#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::ReceivedRequest;
using test::Reply;

// Returns nullopt when the header was not sent at all, so a test can tell a missing header from an
// empty one.
std::optional<std::string> HeaderOf(const ReceivedRequest& request, const std::string& name)
{
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::nullopt : std::optional<std::string>(found->second);
}

// Bytes of every value, NUL included, so that nothing in the client may treat the body as text.
std::string AllByteValues(std::size_t size)
{
    // Byte i is i mod 256, so byte 256 is NUL again and every value repeats.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 256);
    }
    return bytes;
}

struct PostCase
{
    const char* name;
    const char* body;
    std::int32_t length;
    std::string expected;
};

TEST(DirectHttpClient, PostSendsTheFormAsGiven)
{
    LoopbackServer server;
    server.Route("/form", Reply::Text(200, "ok"));
    // Eight characters with a NUL after a=1, plus the literal's own terminator.
    static const char kWithNul[] = "a=1\0tail";
    // A length of -1 sends the body up to its first NUL. A given length sends exactly that many
    // bytes, NUL or not. A null body with -1 sends an empty form.
    const PostCase cases[] = {
        {"whole text", "a=1&b=two%20words", -1, "a=1&b=two%20words"},
        {"up to the NUL", kWithNul, -1, "a=1"},
        {"given length past a NUL", kWithNul, 8, std::string(kWithNul, 8)},
        {"given length shorter", "a=1&b=2", 3, "a=1"},
        {"empty", "", -1, ""},
        {"null body", nullptr, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectHttpClient client;
        const char* result = client.Request(server.Url("/form?q=1").c_str(), true, c.body, c.length);
        ASSERT_NE(result, nullptr) << client.lastErrorText;
        EXPECT_STREQ(result, "ok");
        const ReceivedRequest received = server.LastRequest("/form");
        EXPECT_EQ(received.method, "POST");
        // The query ?q=1 is not part of the path the server reports.
        EXPECT_EQ(received.path, "/form");
        EXPECT_EQ(received.body, c.expected);
        EXPECT_EQ(HeaderOf(received, "Content-Length"), std::to_string(c.expected.size()));
        EXPECT_EQ(HeaderOf(received, "Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(HeaderOf(received, "Accept"), "*/*");
    }
}

TEST(DirectHttpClient, BodyComesBackWholeWithItsNulBytes)
{
    LoopbackServer server;
    const std::string page = AllByteValues(20'000);
    // The loopback server takes form bodies of up to 8 KiB.
    const std::string form = AllByteValues(8'000);
    server.Route("/page", [&page](const httplib::Request&, httplib::Response& response) {
        response.set_content(page, "application/octet-stream");
    });
    server.Route("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body, "application/octet-stream");
    });
    struct Case
    {
        const char* path;
        bool post;
        const std::string& expected;
    };
    // The GET case also passes the form, and the body must still come back whole. /echo shows that
    // 8,000 bytes containing NULs go out and return intact.
    for (const Case& c : {Case{"/page", false, page}, Case{"/page", true, page}, Case{"/echo", true, form}}) {
        SCOPED_TRACE(std::string(c.path) + (c.post ? " POST" : " GET"));
        DirectHttpClient client;
        const char* result = client.Request(
            server.Url(c.path).c_str(), c.post, form.data(), static_cast<std::int32_t>(form.size()));
        ASSERT_NE(result, nullptr) << client.lastErrorText;
        EXPECT_EQ(client.GetStatusCode(), 200);
        // The returned pointer is responseBuffer's own data, and a NUL follows the last body byte.
        // C-string readers therefore stop at the first NUL, while the size covers every byte.
        EXPECT_EQ(result, client.responseBuffer.c_str());
        ASSERT_EQ(client.responseBuffer.size(), c.expected.size());
        EXPECT_TRUE(client.responseBuffer == c.expected);
        EXPECT_EQ(result[c.expected.size()], '\0');
    }
}

TEST(DirectHttpClient, StatusCodeComesFromTheResponseHeaders)
{
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "<p>ok</p>"));
    server.Route("/empty", Reply::Html(204, ""));
    server.Route("/found", Reply::Redirect(302, "/ok"));
    server.Route("/missing", Reply::Html(404, "<p>no</p>"));
    struct Case
    {
        const char* path;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"/ok", 200, "<p>ok</p>"}, {"/empty", 204, ""}, {"/found", 302, ""}, {"/missing", 404, "<p>no</p>"}};
    for (const bool post : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (post ? " POST" : " GET"));
            DirectHttpClient client;
            const char* result = client.Request(server.Url(c.path).c_str(), post, "a=1", -1);
            ASSERT_NE(result, nullptr) << client.lastErrorText;
            EXPECT_STREQ(result, c.body);
            EXPECT_EQ(client.GetStatusCode(), c.status);
            const std::string statusLine = "HTTP/1.1 " + std::to_string(c.status) + " ";
            // headerBlock starts with the status line and holds no carriage returns. It ends with
            // two NULs: the last line's and one more.
            EXPECT_EQ(client.headerBlock.rfind(statusLine, 0), 0u) << client.headerBlock;
            EXPECT_TRUE(client.headerBlock.ends_with(std::string_view("\0\0", 2)));
            EXPECT_EQ(client.headerBlock.find('\r'), std::string::npos);
            EXPECT_NE(client.FindHeaderEntry("content-length:"), nullptr);
        }
    }
    // The redirect is reported, not followed.
    EXPECT_EQ(server.Hits("/ok"), 2);
    DirectHttpClient client;
    ASSERT_NE(client.Request(server.Url("/found").c_str(), false), nullptr);
    // Matching ignores case and yields the whole line, name included.
    EXPECT_STREQ(client.FindHeaderEntry("LOCATION"), "Location: /ok");
}

struct BlockCase
{
    std::string block;
    int status;
};

TEST(DirectHttpClient, StatusCodeScansTheFirstLineWithHttp)
{
    using namespace std::string_literals;
    // As these cases show, the status is read only from the first line. It needs "http" in any
    // case, then the first space after it, then three digits. "X-Via: http 1234" gives 123.
    // "http/1.1 proxy" has no digits after its space, "HTTP/1.1 20" has only two, and a block
    // starting with a NUL has an empty first line.
    const BlockCase cases[] = {
        {"HTTP/1.1 200 OK\0Server: x\0\0"s, 200},
        {"Server: x\0\0"s, 0},
        {"HTTP/1.1 20\0\0"s, 0},
        {"X-Via: http 1234\0HTTP/1.1 200 OK\0\0"s, 123},
        {"X-Via: http/1.1 proxy\0HTTP/1.1 200 OK\0\0"s, 0},
        {"http/1.0 404 Not Found\0\0"s, 404},
        {"HtTp\0\0"s, 0},
        {"HTTP/2 503\0\0"s, 503},
        {""s, 0},
        {"\0HTTP/1.1 200 OK\0\0"s, 0},
        {"Server: x\0\0HTTP/1.1 200 OK\0\0"s, 0},
        {"HTTP/1.1 301 Moved"s, 301},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.block));
        DirectHttpClient client;
        client.headerBlock = c.block;
        EXPECT_EQ(client.GetStatusCode(), c.status);
    }
}

TEST(DirectHttpClient, FindHeaderEntryGivesTheStartOfTheLine)
{
    using namespace std::string_literals;
    DirectHttpClient client;
    EXPECT_EQ(client.FindHeaderEntry("http"), nullptr);
    // Offset 16 is just past "HTTP/1.1 200 OK" and its NUL, so a match inside Content-Type returns
    // the start of that line. The search ends at the double NUL, so Late is not found.
    client.headerBlock = "HTTP/1.1 200 OK\0Content-Type: text/html\0X-Type: b\0\0Late: type\0\0"s;
    EXPECT_EQ(client.FindHeaderEntry("TYPE"), client.headerBlock.c_str() + 16);
    EXPECT_STREQ(client.FindHeaderEntry("x-type"), "X-Type: b");
    EXPECT_EQ(client.FindHeaderEntry("late"), nullptr);
}

TEST(DirectHttpClient, SearchNoCaseIgnoresAsciiCaseOnly)
{
    struct Case
    {
        const char* text;
        const char* token;
        int position;
    };
    // An empty token matches at 0 even in empty text, and a null on either side gives null. Only
    // ASCII letters fold: 0xE4 does not match 0xC4, but the Y after it matches y.
    const Case cases[] = {
        {"Content-Type", "TYPE", 8},
        {"Content-Type", "content-type", 0},
        {"abc", "", 0},
        {"", "", 0},
        {"abc", "abcd", -1},
        {"aab", "ab", 1},
        {"x\xE4y", "\xC4", -1},
        {"x\xE4y", "\xE4Y", 1},
        {nullptr, "a", -1},
        {"a", nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text != nullptr ? c.text : "(null)") + " / " +
                     (c.token != nullptr ? c.token : "(null)"));
        const char* found = SearchNoCase(c.text, c.token);
        EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - c.text), c.position);
    }
}

TEST(DirectHttpClient, SetAgentTakesEffectForLaterRequests)
{
    LoopbackServer server;
    server.Route("/who", Reply::Text(200, "ok"));
    DirectHttpClient client;
    const std::string address = server.Url("/who");
    ASSERT_NE(client.Request(address.c_str(), true, "", -1), nullptr);
    EXPECT_EQ(HeaderOf(server.LastRequest("/who"), "User-Agent"), "Quorvane 1.0");
    client.SetAgent("Checker/2.5");
    ASSERT_NE(client.Request(address.c_str(), false), nullptr);
    EXPECT_EQ(HeaderOf(server.LastRequest("/who"), "User-Agent"), "Checker/2.5");
    // An empty agent drops the User-Agent header altogether rather than sending it empty.
    client.SetAgent("");
    ASSERT_NE(client.Request(address.c_str(), true, "", -1), nullptr);
    EXPECT_EQ(HeaderOf(server.LastRequest("/who"), "User-Agent"), std::nullopt);
}

TEST(DirectHttpClient, EachRequestStartsAfresh)
{
    LoopbackServer server;
    server.Route("/a", Reply::Text(200, "a"));
    DirectHttpClient client;
    ASSERT_NE(client.Request(server.Url("/a").c_str(), true, "x=1", -1), nullptr);
    // The GET after a POST on the same client must carry no body or Content-Type left over from
    // the POST.
    ASSERT_NE(client.Request(server.Url("/a").c_str(), false), nullptr);
    const ReceivedRequest received = server.LastRequest("/a");
    EXPECT_EQ(received.method, "GET");
    EXPECT_EQ(received.body, "");
    EXPECT_EQ(HeaderOf(received, "Content-Type"), std::nullopt);
}

// A client that has fetched one page, to show that a failure keeps that page.
class DirectHttpClientFailure : public testing::Test
{
protected:
    // Fetching /before first gives every failure test a body that must survive the failure.
    void SetUp() override
    {
        server.Route("/before", Reply::Text(200, "before"));
        ASSERT_NE(client.Request(server.Url("/before").c_str(), false), nullptr);
    }

    // A failure returns null with a code and non-empty text. It clears headerBlock, so the status
    // reads 0, but leaves the body of the last good request.
    void ExpectFailed(const char* result, std::uint32_t code)
    {
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(client.lastErrorCode, code) << client.lastErrorText;
        EXPECT_FALSE(client.lastErrorText.empty());
        EXPECT_EQ(client.responseBuffer, "before");
        EXPECT_EQ(client.headerBlock, "");
        EXPECT_EQ(client.GetStatusCode(), 0);
    }

    LoopbackServer server;
    DirectHttpClient client;
};

TEST_F(DirectHttpClientFailure, AddressThatCannotBeSplitSendsNothing)
{
    struct Case
    {
        std::string address;
        std::uint32_t code;
    };
    const std::string port = std::to_string(server.Port());
    // A missing scheme, an empty host or a space in the path is malformed, and ftp is refused as
    // unsupported. OpenPost and OpenGet refuse the same addresses.
    const Case cases[] = {
        {"", CURLE_URL_MALFORMAT},
        {"no address at all", CURLE_URL_MALFORMAT},
        {"127.0.0.1:" + port + "/before", CURLE_URL_MALFORMAT},
        {"http://", CURLE_URL_MALFORMAT},
        {"http://:" + port + "/before", CURLE_URL_MALFORMAT},
        {"http://127.0.0.1:" + port + "/a b", CURLE_URL_MALFORMAT},
        {"ftp://127.0.0.1:" + port + "/before", CURLE_UNSUPPORTED_PROTOCOL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ExpectFailed(client.Request(c.address.c_str(), true, "a=1", -1), c.code);
        EXPECT_FALSE(client.OpenPost(c.address.c_str(), "a=1", -1));
        EXPECT_FALSE(client.OpenGet(c.address.c_str()));
    }
    // Only the SetUp request reached the server, so these addresses were refused before any
    // connection.
    EXPECT_EQ(server.Hits("/before"), 1);

    ExpectFailed(client.Request(nullptr, true, "a=1", -1), DirectHttpClient::kNoAddress);
    // A length below -1, or a null body with a positive length, is a bad argument, again caught
    // before anything is sent.
    ExpectFailed(client.Request(server.Url("/before").c_str(), true, "a=1", -2), CURLE_BAD_FUNCTION_ARGUMENT);
    ExpectFailed(client.Request(server.Url("/before").c_str(), true, nullptr, 4),
                 CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(server.Hits("/before"), 1);
}

TEST_F(DirectHttpClientFailure, FailedTransferKeepsThePreviousBody)
{
    test::UntrustedTlsServer tls;
    tls.Route("/secret", Reply::Html(200, "secret"));
    server.RouteCloseEarly("/cut", 10'000, 100);
    server.RouteLarge("/large", 20'000);
    server.Route("/large-chunked", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [](std::size_t offset, httplib::DataSink& sink) {
                                                  if (offset >= 20'000) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  const std::string piece(1000, 'x');
                                                  sink.write(piece.data(), piece.size());
                                                  return true;
                                              });
    });
    // /large and the chunked route both send 20,000 bytes, twice this limit. The chunked one
    // writes 1,000 bytes per call until offset 20,000, so no length is announced up front.
    client.maxBodySize = 10'000;
    struct Case
    {
        std::string address;
        std::uint32_t code;
    };
    const Case cases[] = {
        {test::RefusedUrl("/"), CURLE_COULDNT_CONNECT},
        // TLS goes by the scheme, on any port, and the certificate must be trusted.
        {tls.Url("/secret"), CURLE_PEER_FAILED_VERIFICATION},
        {server.Url("/cut"), CURLE_PARTIAL_FILE},
        {server.Url("/large"), CURLE_FILESIZE_EXCEEDED},
        {server.Url("/large-chunked"), CURLE_FILESIZE_EXCEEDED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ExpectFailed(client.Request(c.address.c_str(), false), c.code);
        ExpectFailed(client.Request(c.address.c_str(), true, "a=1", -1), c.code);
    }
    // The certificate check fails before any request reaches the TLS server's handler.
    EXPECT_EQ(tls.Hits("/secret"), 0);
}

TEST_F(DirectHttpClientFailure, StalledServerDoesNotHang)
{
    test::SilentServer silent;
    server.RouteStall("/stall");
    server.RouteStallAfter("/stall-after", "<html>");
    // With a one-second receive timeout, all three must end in a time-out well under 15 seconds: a
    // stalled route, one that stalls after "<html>", and the silent server.
    client.receiveTimeout = 1s;
    for (const std::string& address : {server.Url("/stall"), server.Url("/stall-after"), silent.Url("/")}) {
        SCOPED_TRACE(address);
        const auto start = std::chrono::steady_clock::now();
        ExpectFailed(client.Request(address.c_str(), true, "a=1", -1), CURLE_OPERATION_TIMEDOUT);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    }
}

TEST_F(DirectHttpClientFailure, StopEndsARequestLongBeforeItsTimeOut)
{
    server.RouteStall("/stall");
    std::stop_source stop;
    // The token is set on the client before the request. Stopping it after 200 ms must end the
    // stalled request far inside 10 seconds.
    client.stopToken = stop.get_token();
    const std::jthread stopper([&stop] {
        std::this_thread::sleep_for(200ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    ExpectFailed(client.Request(server.Url("/stall").c_str(), true, "a=1", -1), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // The token stays stopped, so even a request to a working route now fails with the same code.
    ExpectFailed(client.Request(server.Url("/before").c_str(), false), CURLE_ABORTED_BY_CALLBACK);
}

} // namespace
} // namespace quorvane
