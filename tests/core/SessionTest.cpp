/*
 * Drives a Session against a local LoopbackServer. The tests check the order and payload of status
 * callbacks over one request, piecewise reading of status, headers and body through Response, and
 * failure of a redirect loop. Open returns an OpenResult whose response is null on failure, with
 * errorText holding the reason.
 */
#include "net/Session.h"

#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::Reply;

// The callback captures events by reference, so events must outlive every call into the session.
TEST(Session, StatusEventsComeInTheOrderTheyHappen)
{
    LoopbackServer server;
    server.Route("/page", Reply::Html(200, "body"));
    std::vector<StatusEvent> events;
    Session session;
    session.SetStatusCallback([&events](const StatusEvent& event) { events.push_back(event); });
    {
        OpenResult opened = session.Open(server.Url("/page"));
        ASSERT_NE(opened.response, nullptr) << opened.errorText;
        char buffer[16];
        // Reading to the end is needed for RequestComplete and the closing events to follow.
        while (opened.response->Read(buffer, sizeof buffer) > 0) {
        }
    }
    std::vector<StatusEventCode> order;
    for (const auto& event : events) {
        order.push_back(event.status);
    }
    const std::vector<StatusEventCode> expected = {StatusEventCode::HandleCreated,
                                                   StatusEventCode::ResolvingName,
                                                   StatusEventCode::NameResolved,
                                                   StatusEventCode::ConnectingToServer,
                                                   StatusEventCode::ConnectedToServer,
                                                   StatusEventCode::SendingRequest,
                                                   StatusEventCode::RequestSent,
                                                   StatusEventCode::ReceivingResponse,
                                                   StatusEventCode::ResponseReceived,
                                                   StatusEventCode::RequestComplete,
                                                   StatusEventCode::ClosingConnection,
                                                   StatusEventCode::ConnectionClosed,
                                                   StatusEventCode::HandleClosing};
    EXPECT_EQ(order, expected);
    // The resolving and resolved events both carry the loopback address as text.
    EXPECT_EQ(events[1].information, "127.0.0.1");
    EXPECT_EQ(events[2].information, "127.0.0.1");
    // The RequestComplete event, index 9, carries a raw RequestResult in its information bytes.
    EXPECT_EQ(events[9].information.size(), sizeof(RequestResult));
}

TEST(Session, ResponseExposesStatusHeadersAndBodyInPieces)
{
    LoopbackServer server;
    server.Route("/page",
                 Reply{200,
                       "0123456789",
                       "application/octet-stream",
                       {{"Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT"}}});
    Session session;
    OpenResult opened = session.Open(server.Url("/page"));
    ASSERT_NE(opened.response, nullptr);
    Response& response = *opened.response;
    EXPECT_EQ(response.StatusCode(), 200u);
    // The header was set as "Last-Modified", so the lookup ignores case.
    EXPECT_EQ(response.HeaderValue("last-modified"), "Tue, 01 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(response.ContentLength(), 10u);
    EXPECT_EQ(response.HeaderValue("X-Absent"), std::nullopt);
    std::string body;
    char buffer[4];
    // A 10-byte body read through a 4-byte buffer arrives as 4, 4 and 2 bytes.
    for (long count; (count = response.Read(buffer, sizeof buffer)) > 0;) {
        EXPECT_LE(count, 4);
        body.append(buffer, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(body, "0123456789");
    // A read after the end keeps returning 0 rather than failing.
    EXPECT_EQ(response.Read(buffer, sizeof buffer), 0);
}

// "/a" redirects to "/b", whose relative "a" resolves back to "/a". The loop is caught when an
// address repeats, with each path requested only once.
TEST(Session, RedirectLoopFailsBeforeTheLimit)
{
    LoopbackServer server;
    server.Route("/a", Reply::Redirect(302, "/b"));
    server.Route("/b", Reply::Redirect(307, "a"));
    Session session;
    const OpenResult opened = session.Open(server.Url("/a"));
    EXPECT_EQ(opened.response, nullptr);
    EXPECT_NE(opened.errorText.find("redirected in a loop"), std::string::npos) << opened.errorText;
    EXPECT_EQ(server.Hits("/a"), 1);
    EXPECT_EQ(server.Hits("/b"), 1);
}

} // namespace
} // namespace quorvane
