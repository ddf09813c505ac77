/*
 * Exercises the "probe" command, which requests each given address from a loopback server and
 * prints one verdict per address in argument order. A verdict line is "alive" or "broken", a
 * status code (0 when no response arrives) and the address, with any error in brackets; --format
 * json prints one object per line instead. The exit status is 0 when every address is alive, 1
 * when any is broken, 2 for usage errors and kExitInterrupted when a stop token cuts the run
 * short. The tests also cover parallel --jobs, "-" for reading addresses from standard input, and
 * the same outcomes through the built program.
 */
#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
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

// Shorthand for tests that pass only arguments; RunInProcess supplies its own defaults for the
// stop token and standard input.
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
    // Redirects are followed and the final status is reported under the address given: /moved ends
    // in 200 at /ok, and /gone ends at the unrouted /missing as 404.
    const CliRun run =
        RunCommand({"probe", server.Url("/ok"), server.Url("/moved"), server.Url("/gone"), refused});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "alive 200 " + server.Url("/ok") + "\n" + "alive 200 " + server.Url("/moved") + "\n" +
                  "broken 404 " + server.Url("/gone") + "\n" + "broken 0 " + refused +
                  " (A connection with the server could not be established)\n");

    // Once the broken addresses are left out, the status is 0.
    EXPECT_EQ(RunCommand({"probe", server.Url("/ok"), server.Url("/moved")}).status, 0);
}

TEST(ProbeCommand, JsonHasOneObjectPerLine)
{
    LoopbackServer server;
    server.Route("/error", Reply::Html(500, "boom"));
    server.RouteStall("/stall");
    // --timeout takes fractional seconds. /stall never answers, so after 0.3 seconds it gets
    // status 0 and an error field, which the 500 object lacks.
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
    // The stop fires once /stall is hit. The first verdict is already printed, the stalled probe
    // prints nothing, and the third address is never requested, as the single hit on /ok shows.
    const std::jthread stopper = server.StopOnNextHit("/stall", stop);
    const CliRun run = test::RunInProcess(
        {"probe", server.Url("/ok"), server.Url("/stall"), server.Url("/ok")}, stop.get_token());
    EXPECT_EQ(run.status, kExitInterrupted);
    EXPECT_EQ(run.out, "alive 200 " + server.Url("/ok") + "\n");
    EXPECT_EQ(server.Hits("/ok"), 1);
}

TEST(ProbeCommand, JobsProbeAtOnceAndPrintInTheOrderOfTheArguments)
{
    // The first address answers only once the others have been asked, which one job never does.
    LoopbackServer server;
    server.Route("/ok", Reply::Html(200, "ok"));
    server.Route("/missing", Reply::Html(404, "no"));
    // Polls every 5 ms until the other three requests have arrived, giving up after five seconds
    // so that a single-job run would still end.
    server.Route("/last", [&server](const httplib::Request&, httplib::Response& response) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (server.Hits("/ok") + server.Hits("/missing") < 3 &&
               std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        response.set_content("ok", "text/plain");
    });
    const CliRun run = RunCommand({"probe",
                                   "--jobs",
                                   "4",
                                   server.Url("/last"),
                                   server.Url("/ok"),
                                   server.Url("/missing"),
                                   server.Url("/ok")});
    EXPECT_EQ(run.status, 1);
    // Output follows the argument order, not the order in which probes finish, and the repeated
    // /ok is probed and printed twice.
    EXPECT_EQ(run.out,
              "alive 200 " + server.Url("/last") + "\nalive 200 " + server.Url("/ok") + "\nbroken 404 " +
                  server.Url("/missing") + "\nalive 200 " + server.Url("/ok") + "\n");
}

TEST(ProbeCommand, DashReadsAddressesFromStandardInput)
{
    LoopbackServer server;
    server.Route("/a", Reply::Html(200, "ok"));
    server.Route("/b", Reply::Html(404, "no"));
    const std::string a = server.Url("/a");
    const std::string b = server.Url("/b");
    struct Case
    {
        std::vector<std::string> arguments;
        std::string input;
        std::string out;
    };
    // Blank lines, surrounding spaces and carriage returns are dropped, and "-" is expanded where
    // it stands among the arguments. With --jobs 3 the input order is kept, and input holding only
    // blank lines probes nothing and exits 0.
    const Case cases[] = {
        {{"-"}, a + "\n\n  " + b + " \r\n\n", "alive 200 " + a + "\nbroken 404 " + b + "\n"},
        {{b, "-"}, a, "broken 404 " + b + "\nalive 200 " + a + "\n"},
        {{"--jobs", "3", "-"},
         b + "\n" + a + "\n" + b,
         "broken 404 " + b + "\nalive 200 " + a + "\nbroken 404 " + b + "\n"},
        {{"-"}, "\n \n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "probe");
        const CliRun run = test::RunInProcess(arguments, {}, false, c.input);
        EXPECT_EQ(run.out, c.out);
        // The status is 1 exactly when some expected line is broken.
        EXPECT_EQ(run.status, c.out.find("broken") == std::string::npos ? 0 : 1);
    }
}

TEST(ProbeCommand, BadUsageExitsWithTwo)
{
    // No command at all, a command without addresses, an unknown format, a negative timeout, an
    // unknown option and an unknown command all exit 2 and point to --help, while --help alone
    // exits 0.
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
    // exitStatus is another name for RunBuiltProgram, whose result is compared here with the exit
    // statuses 0, 1 and 2.
    const auto exitStatus = test::RunBuiltProgram;
    EXPECT_EQ(exitStatus("probe " + server.Url("/ok")), 0);
    EXPECT_EQ(exitStatus("probe " + server.Url("/ok") + " " + server.Url("/missing")), 1);
    EXPECT_EQ(exitStatus("probe"), 2);
}

} // namespace
} // namespace quorvane::cli
