#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <stop_token>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace quorvane::cli {
namespace {

using quorvane::test::LoopbackServer;
using quorvane::test::Reply;

using test::CliRun;

CliRun RunCommand(std::vector<std::string> arguments)
{
    return test::RunInProcess(std::move(arguments));
}

TEST(ProbeCommand, PrintsOneVerdictPerAddressInOrder)
{
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "ok"));
    server.Route("/moved", Reply::Redirect(301, "/ok"));
    server.Route("/gone", Reply::Redirect(302, "/missing"));
    const std::string refused = quorvane::test::RefusedUrl("/");
    const CliRun run =
        RunCommand({"probe", server.Url("/ok"), server.Url("/moved"), server.Url("/gone"), refused});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "alive 200 " + server.Url("/ok") + "\n" + "alive 200 " + server.Url("/moved") + "\n" +
                  "broken 404 " + server.Url("/gone") + "\n" + "broken 0 " + refused +
                  " (A connection with the server could not be established)\n");

    EXPECT_EQ(RunCommand({"probe", server.Url("/ok"), server.Url("/moved")}).status, 0);
}

TEST(ProbeCommand, JsonHasOneObjectPerLine)
{
    LoopbackServer server;
    server.Route("/error", Reply::Html(500, "boom"));
    server.RouteStall("/stall");
    const CliRun run = RunCommand(
        {"probe", "--format", "json", "--timeout", "0.3", server.Url("/error"), server.Url("/stall")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.out,
        "{\"address\":\"" + server.Url("/error") + "\",\"alive\":false,\"status\":500}\n" +
            "{\"address\":\"" + server.Url("/stall") +
            "\",\"alive\":false,\"status\":0,\"error\":\"The request took longer than 0.3 seconds\"}\n");
}

TEST(ProbeCommand, StopKeepsTheVerdictsGivenAndPrintsNoneForTheCutShortProbe)
{
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "ok"));
    server.RouteStall("/stall");
    std::stop_source stop;
    const std::jthread stopper = server.StopOnNextHit("/stall", stop);
    const CliRun run = test::RunInProcess(
        {"probe", server.Url("/ok"), server.Url("/stall"), server.Url("/ok")}, stop.get_token());
    EXPECT_EQ(run.status, kExitInterrupted);
    EXPECT_EQ(run.out, "alive 200 " + server.Url("/ok") + "\n");
    EXPECT_EQ(server.Hits("/ok"), 1);
}

TEST(ProbeCommand, BadUsageExitsWithTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"probe"},
        {"probe", "--format", "xml", "http://127.0.0.1/"},
        {"probe", "--timeout", "-1", "http://127.0.0.1/"},
        {"probe", "--bogus", "http://127.0.0.1/"},
        {"frobnicate"},
    };
    for (const auto& arguments : cases) {
        const CliRun run = RunCommand(arguments);
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_NE(run.err.find("Run 'quorvane-cli --help'"), std::string::npos) << run.err;
    }
    EXPECT_EQ(RunCommand({"--help"}).status, 0);
}

TEST(ProbeCommand, BuiltProgramExitsWithTheVerdict)
{
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "ok"));
    server.Route("/missing", Reply::Html(404, "no"));
    const auto exitStatus = test::RunBuiltProgram;
    EXPECT_EQ(exitStatus("probe " + server.Url("/ok")), 0);
    EXPECT_EQ(exitStatus("probe " + server.Url("/ok") + " " + server.Url("/missing")), 1);
    EXPECT_EQ(exitStatus("probe"), 2);
}

} // namespace
} // namespace quorvane::cli
