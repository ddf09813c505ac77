#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

namespace quorvane::cli {
namespace {

using quorvane::test::LoopbackServer;
using quorvane::test::Reply;

// The first byte of `text` that a terminal would act on rather than show (a C0 control other than
// tab, line feed and the carriage return of CSV's line ends, DEL, a C1 control in UTF-8 or a lone
// byte of that range), or npos.
std::size_t FirstControl(const std::string& text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const bool lineEnd = byte == '\n' || (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
        if ((byte < 0x20 && byte != '\t' && !lineEnd) || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) {
            if (at == 0 || static_cast<unsigned char>(text[at - 1]) != 0xC2 || byte < 0x80) {
                return at;
            }
        }
        if (byte == 0xC2 && at + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return at;
            }
        }
    }
    return std::string::npos;
}

TEST(TerminalOutput, AddressesAndReasonsNeverCarryControlCharacters)
{
    // Each href tries a terminal escape: a title, a screen clear, a bell, CSI as C1, a lone byte.
    const std::string hostile = "<a href=\"http://x\x1b]0;TITLE\x07y/\">t</a>"
                                "<a href=\"http://\x1b[2J.example/\">c</a>"
                                "<a href=\"http://127.0.0.1:1/\x07\x7f\">b</a>"
                                "<a href=\"http://a\xc2\x9b"
                                "31mb/\">csi</a>"
                                "<a href=\"http://a\x9b"
                                "31mb/\">lone</a>"
                                "<a href=\"http://\xe9t\xe9.localhost:1/\">latin</a>";
    LoopbackServer server;
    server.Route("/hostile.html", Reply{200, hostile, "text/html; charset=utf-8", {}});
    const std::vector<std::vector<std::string>> commands = {
        {"check", "--timeout", "1", server.Url("/hostile.html")},
        {"check", "--timeout", "1", "--format", "markdown", server.Url("/hostile.html")},
        {"check", "--timeout", "1", "--format", "csv", server.Url("/hostile.html")},
        {"links", server.Url("/hostile.html")},
        {"probe", "--timeout", "1", "http://x\x1b]0;T\x07y/", "http://127.0.0.1:1/\x1b[2J"},
        {"links", "http://127.0.0.1:1/\x1b[2J"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front() + " " + command[command.size() - 2]);
        const test::CliRun run = test::RunInProcess(command);
        EXPECT_NE(run.out.size() + run.err.size(), 0u);
        EXPECT_EQ(FirstControl(run.out), std::string::npos) << run.out;
        EXPECT_EQ(FirstControl(run.err), std::string::npos) << run.err;
    }
    // The title escape is shown percent-encoded, so the reader still sees what the page says.
    const test::CliRun links = test::RunInProcess({"links", server.Url("/hostile.html")});
    EXPECT_NE(links.out.find("http://x%1B]0;TITLE%07y/"), std::string::npos) << links.out;
}

} // namespace
} // namespace quorvane::cli
