/*
 * Checks that a PageReader whose subclass asks for the direct transport and supplies post data
 * sends a form POST. It also checks that failed, errorText, pageText and contentType then follow
 * the status of whatever answer comes back.
 */
#include "reader/PageReader.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::Reply;

// A reader that posts a form through the direct client.
class FormPoster : public PageReader
{
public:
    // The overrides give one fixed target, choose the direct transport and supply the form body,
    // which is all Run needs for a single post.
    explicit FormPoster(std::string target)
        : m_target(std::move(target))
    {}

protected:
    void NextAddress(std::string& out) override { out = m_target; }
    bool UseDirectTransport() override { return true; }
    void GetPostData(std::string& data) override { data = "q=links&page=2"; }

private:
    std::string m_target;
};

TEST(PageReaderDirect, OutcomeFollowsTheStatusOfThePost)
{
    LoopbackServer server;
    server.Route("/form", Reply::Html(200, "<p>thanks</p>"));
    server.Route("/nothing", Reply::Html(204, ""));
    server.Route("/missing", Reply::Html(404, "<p>no such form</p>"));
    server.Route("/elsewhere", Reply::Redirect(302, "/form"));
    struct Case
    {
        std::string address;
        bool failed;
        const char* errorText;
        const char* pageText;
    };
    // A 204 with no body counts as success. A 404 fails but keeps its body as pageText. The 302 is
    // not followed and fails with its own status, and a refused connection reports status 0.
    const Case cases[] = {
        {server.Url("/form"), false, "", "<p>thanks</p>"},
        {server.Url("/nothing"), false, "", ""},
        {server.Url("/missing"), true, "Error 404 fetching resource", "<p>no such form</p>"},
        {server.Url("/elsewhere"), true, "Error 302 fetching resource", ""},
        {test::RefusedUrl("/form"), true, "Error 0 fetching resource", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        FormPoster reader(c.address);
        reader.Run();
        EXPECT_EQ(reader.failed, c.failed);
        EXPECT_EQ(reader.errorText, c.errorText);
        EXPECT_EQ(reader.pageText, c.pageText);
        // The page's type, for its encoding, comes with any answer; no answer gives none.
        EXPECT_EQ(reader.contentType, reader.statusCode != 0 ? "text/html" : "");
    }
    // The redirect is never followed and the refused address never reaches this server, so the
    // last request to /form is the post from the first case.
    const test::ReceivedRequest request = server.LastRequest("/form");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "q=links&page=2");
    EXPECT_EQ(request.headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
    EXPECT_EQ(request.headers.find("User-Agent")->second, "Quorvane 1.0");
}

} // namespace
} // namespace quorvane
