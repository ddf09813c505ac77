/*
 * Writes TOML configuration files into temporary folders and checks how the command line uses
 * them. It covers which values take effect, how a command's table and the command line override
 * top-level keys, error messages that name the file, line and key, and reading and announcing a
 * quorvane.toml found in the working folder. A found file may only write its report inside the
 * working folder, while a file named with --config is used as given. Filled puts each case's
 * server addresses into its argument template, and InFolder changes the working folder, which
 * decides where the default file is looked for.
 */
#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::cli {
namespace {

namespace fs = std::filesystem;
using quorvane::test::LoopbackServer;
using quorvane::test::Reply;

// A fresh folder for one test's configuration files, removed with them.
using ConfigFolder = quorvane::test::TempFolder;
using quorvane::test::InFolder;

// The arguments with each "{name}" replaced by its value.
std::vector<std::string> Filled(std::vector<std::string> arguments,
                                const std::map<std::string, std::string>& values)
{
    // Only a whole argument equal to "{name}" is replaced, so "x{page}" stays as it is, and so
    // does a name that is not in the map.
    for (std::string& argument : arguments) {
        for (const auto& [name, value] : values) {
            if (argument == "{" + name + "}") {
                argument = value;
            }
        }
    }
    return arguments;
}

// Gives "(none)" when the last request to the path lacked the header, so that a missing header can
// be compared as text.
std::string Header(const LoopbackServer& server, const std::string& path, const char* name)
{
    const auto headers = server.LastRequest(path).headers;
    const auto found = headers.find(name);
    return found == headers.end() ? std::string("(none)") : found->second;
}

// Precedence is traced with kTokens: check has no table of its own, so it gets "top"; probe's
// table gives "probe"; a --header typed on the command line gives "typed". Numbers, booleans and
// fractions are checked by their effect: jobs = 3 lets three slow requests overlap; insecure =
// true reaches the TLS server; timeout = 0.2 fails against a stalled request.
TEST(ConfigFile, ValuesTakeEffectWithTablesAndTheCommandLineWinning)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::vector<std::string> arguments;
        int status;
        // The X-Token that reached /echo; null when /echo is not requested.
        const char* token;
        int skipHits;
        // The most requests of /slow* in flight at once; 0 when none is requested.
        int mostAtOnce;
    };
    // The file's top level sets X-Token to "top" and its [probe] table sets it to "probe".
    const char* const kTokens = "header = ['X-Token: top']\n[probe]\nheader = ['X-Token: probe']\n";
    const Case cases[] = {
        {"exclude keeps an address from being requested",
         "exclude = ['/skip$']",
         {"check", "--config", "{file}", "{page}"},
         0,
         "(none)",
         0,
         0},
        {"without the file it is requested",
         "",
         {"check", "--config", "{file}", "{page}"},
         0,
         "(none)",
         1,
         0},
        {"a top-level key reaches check", kTokens, {"check", "--config", "{file}", "{page}"}, 0, "top", 1, 0},
        {"the command's table wins over the top",
         kTokens,
         {"--config", "{file}", "probe", "{echo}"},
         0,
         "probe",
         0,
         0},
        {"the command line wins over the file",
         kTokens,
         {"probe", "--config", "{file}", "--header", "X-Token: typed", "{echo}"},
         0,
         "typed",
         0,
         0},
        {"whole numbers arrive",
         "[probe]\njobs = 3",
         {"probe", "{slow1}", "{slow2}", "{slow3}", "--config", "{file}"},
         0,
         nullptr,
         0,
         3},
        {"one job by default",
         "",
         {"probe", "{slow1}", "{slow2}", "{slow3}", "--config", "{file}"},
         0,
         nullptr,
         0,
         1},
        {"booleans arrive", "insecure = true", {"probe", "--config", "{file}", "{tls}"}, 0, nullptr, 0, 0},
        {"false stays false", "insecure = false", {"probe", "--config", "{file}", "{tls}"}, 1, nullptr, 0, 0},
        {"fractions arrive", "timeout = 0.2", {"probe", "--config", "{file}", "{stall}"}, 1, nullptr, 0, 0},
    };
    // Making its certificate takes a while, and no case counts its hits.
    quorvane::test::UntrustedTlsServer tls;
    tls.Route("/ok", Reply::Html(200, "ok"));
    // Each case gets a fresh folder and server, so hits, headers and the peak count never carry
    // over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ConfigFolder folder;
        LoopbackServer server;
        server.Route("/page.html", Reply::Html(200, "<a href=\"echo\">e</a><a href=\"skip\">s</a>"));
        server.Route("/echo", Reply::Html(200, "ok"));
        server.Route("/skip", Reply::Html(200, "ok"));
        // The stalled request never answers, which only the 0.2 second timeout case relies on.
        server.RouteStall("/stall");
        std::atomic<int> inFlight = 0;
        std::atomic<int> mostAtOnce = 0;
        for (const char* path : {"/slow1", "/slow2", "/slow3"}) {
            server.Route(path, [&](const httplib::Request&, httplib::Response& response) {
                // Raises mostAtOnce to the current count if that is higher; on failure,
                // compare_exchange_weak reloads `most` and the loop tries again.
                const int now = ++inFlight;
                int most = mostAtOnce;
                while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
                }
                // 150 ms keeps all three requests open together whenever jobs allow it, so the
                // peak equals the number of jobs, up to three.
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                --inFlight;
                response.set_content("ok", "text/plain");
            });
        }
        const auto started = std::chrono::steady_clock::now();
        // The file is written even when its text is empty, so every case passes --config and a
        // default file in the working folder plays no part.
        const test::CliRun run =
            test::RunInProcess(Filled(c.arguments,
                                      {{"file", folder.Write("quorvane.toml", c.file).string()},
                                       {"page", server.Url("/page.html")},
                                       {"echo", server.Url("/echo")},
                                       {"slow1", server.Url("/slow1")},
                                       {"slow2", server.Url("/slow2")},
                                       {"slow3", server.Url("/slow3")},
                                       {"stall", server.Url("/stall")},
                                       {"tls", tls.Url("/ok")}}));
        // Lets go of any request still held on /stall once the run has returned.
        server.ReleaseStalls();
        EXPECT_EQ(run.status, c.status) << run.err;
        // Guards against a timeout that does not take effect and would leave the run waiting on
        // the stalled request.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        if (c.token != nullptr) {
            EXPECT_EQ(Header(server, "/echo", "X-Token"), c.token);
        }
        EXPECT_EQ(server.Hits("/skip"), c.skipHits);
        EXPECT_EQ(mostAtOnce, c.mostAtOnce);
    }
}

// A known table can still refuse a key: jobs in [links], help and config in any table. A top-level
// key must suit every command that has it, which is why format = 'junit' fails for probe. For a
// duplicate key or a truncated value, only the path and line number are checked.
TEST(ConfigFile, ErrorsNameTheFileTheLineAndTheKey)
{
    struct Case
    {
        // Null for a file that does not exist.
        const char* file;
        // Follows the file's path in the message.
        const char* message;
    };
    const Case cases[] = {
        {"jobs = 4\njbos = 3", ":2: unknown key 'jbos'\n"},
        {"[links]\njobs = 2", ":2: unknown key 'jobs' in [links]\n"},
        {"[check]\nhelp = true", ":2: unknown key 'help' in [check]\n"},
        {"config = 'other.toml'", ":1: unknown key 'config'\n"},
        {"\n[chek]\njobs = 2", ":2: unknown table [chek]\n"},
        {"\n\njobs = '8'", ":3: jobs: expected a whole number\n"},
        {"timeout = '1'", ":1: timeout: expected a number\n"},
        {"jobs = 2.5", ":1: jobs: expected a whole number\n"},
        {"insecure = 1", ":1: insecure: expected true or false\n"},
        {"format = ['json']", ":1: format: expected a string\n"},
        {"header = [\n  'X-Token: a',\n  2,\n]", ":3: header: expected a string, or a list of them\n"},
        {"[check]\njobs = 0", ":2: jobs: must be a whole number from 1 to 256, not '0'\n"},
        {"timeout = -1.5", ":1: timeout: must be a positive number of seconds, not '-1.5'\n"},
        {"timeout = nan", ":1: timeout: must be a positive number of seconds, not 'nan'\n"},
        {"header = ['no colon']", ":1: header: \"no colon\" is not a header: expected 'Name: value'\n"},
        {"[check]\nexclude = ['(']", ":2: exclude: "},
        // A key at the top must suit every command that has it.
        {"format = 'junit'", ":1: format: junit not in {text,json} (for probe)\n"},
        {"jobs = 4\njobs = 5", ":2: "},
        {"jobs = ", ":1: "},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file == nullptr ? "(missing)" : c.file);
        const ConfigFolder folder;
        LoopbackServer server;
        server.Route("/page.html", Reply::Html(200, "<p>no links</p>"));
        // The missing case points at a path in the folder that is never written.
        const std::string path = c.file == nullptr ? (folder.Path() / "missing.toml").string()
                                                   : folder.Write("my.toml", c.file).string();
        const test::CliRun run = test::RunInProcess({"check", "--config", path, server.Url("/page.html")});
        EXPECT_EQ(run.status, kExitUsage);
        const std::string expected = c.file == nullptr
                                         ? "quorvane-cli: cannot read the configuration file '" + path + "'\n"
                                         : "quorvane-cli: " + path + c.message;
        // Only the start of standard error is compared, so text after the expected message may
        // vary.
        EXPECT_EQ(run.err.substr(0, expected.size()), expected) << run.err;
        // A bad configuration is reported before any request is made.
        EXPECT_EQ(server.Hits("/page.html"), 0);
    }
}

TEST(ConfigFile, QuorvaneTomlInTheCurrentFolderIsReadWhenPresent)
{
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        const ConfigFolder folder;
        if (present) {
            (void)folder.Write("quorvane.toml", "[probe]\nheader = ['X-Token: here']\n");
        }
        LoopbackServer server;
        server.Route("/echo", Reply::Html(200, "ok"));
        // The working folder must change before the run, because the default file is looked for
        // relative to it.
        const InFolder inFolder(folder.Path());
        // The last argument, true, asks the run to read the default file; the other tests here
        // leave it false.
        const test::CliRun run = test::RunInProcess({"probe", server.Url("/echo")}, {}, false, {}, true);
        EXPECT_EQ(run.status, kExitOk) << run.err;
        EXPECT_EQ(Header(server, "/echo", "X-Token"), present ? "here" : "(none)");
    }
}

// The announcement goes to standard error. Only --quiet typed on the command line removes it, and
// a file named with --config is never announced.
TEST(ConfigFile, FoundFileIsAnnouncedUnlessTheCommandLineAsksForQuiet)
{
    struct Case
    {
        const char* what;
        // Null: no quorvane.toml in the working folder.
        const char* file;
        std::vector<std::string> arguments;
        bool announced;
    };
    const Case cases[] = {
        {"a found file is announced", "timeout = 5", {"check", "{page}"}, true},
        {"--quiet typed silences it", "timeout = 5", {"check", "--quiet", "{page}"}, false},
        // The file could otherwise hide itself along with whatever else it sets.
        {"the file's own quiet does not", "[check]\nquiet = true", {"check", "{page}"}, true},
        {"nor does quiet at the top", "quiet = true", {"check", "{page}"}, true},
        {"a file named with --config is not",
         "timeout = 5",
         {"check", "--config", "quorvane.toml", "{page}"},
         false},
        {"no file, nothing to say", nullptr, {"check", "{page}"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ConfigFolder folder;
        if (c.file != nullptr) {
            (void)folder.Write("quorvane.toml", c.file);
        }
        LoopbackServer server;
        server.Route("/page.html", Reply::Html(200, "<p>no links</p>"));
        const InFolder inFolder(folder.Path());
        const test::CliRun run = test::RunInProcess(
            Filled(c.arguments, {{"page", server.Url("/page.html")}}), {}, false, {}, true);
        EXPECT_EQ(run.status, kExitOk) << run.err;
        // Standard error is compared whole, so any extra warning or a repeated announcement fails
        // the case.
        EXPECT_EQ(run.err,
                  c.announced
                      ? "quorvane-cli: reading options from ./quorvane.toml (found in the working folder)\n"
                      : "");
    }
}

// root/work is the working folder. root/work2 only shares its name's start, and work/bin is a
// symbolic link to the folder that holds an executable victim. Refused paths include an absolute
// path, paths that climb out with "..", a path through the link, the sibling folder and ".".
// Accepted paths resolve inside work: "reports/../reports/report.md" writes reports/report.md, and
// "../work/report.md" writes report.md.
TEST(ConfigFile, FoundFileWritesItsReportOnlyInsideTheWorkingFolder)
{
    const ConfigFolder root;
    const fs::path work = root.Path() / "work";
    fs::create_directories(work);
    // A neighbour whose name begins like the working folder's is still outside it.
    fs::create_directories(root.Path() / "work2");
    const fs::path victim = root.Write("victim/bin/tool", "#!/bin/sh\necho tool\n");
    fs::permissions(victim, fs::perms::owner_all);
    fs::create_directory_symlink(root.Path() / "victim" / "bin", work / "bin");
    fs::create_directories(work / "reports");
    struct Case
    {
        std::string output;
        // "" when it is refused.
        const char* written;
    };
    const Case cases[] = {
        {victim.string(), ""},
        {"../victim/bin/tool", ""},
        {"reports/../../victim/bin/tool", ""},
        {"bin/tool", ""},
        {"../work2/report.md", ""},
        {".", ""},
        {"report.md", "report.md"},
        {"reports/../reports/report.md", "reports/report.md"},
        {"../work/report.md", "report.md"},
    };
    LoopbackServer server;
    server.Route("/page.html", Reply::Html(200, "<p>no links</p>"));
    const InFolder inFolder(work);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        // Each output is tried both as a top-level key and inside the [check] table.
        for (const char* table : {"", "[check]\n"}) {
            (void)root.Write("work/quorvane.toml", std::string(table) + "output = '" + c.output + "'\n");
            // A refused output must stop the run before it requests the page, so hits are compared
            // with their count before this run.
            const int hitsBefore = server.Hits("/page.html");
            const test::CliRun run =
                test::RunInProcess({"check", "--quiet", server.Url("/page.html")}, {}, false, {}, true);
            if (*c.written == '\0') {
                EXPECT_EQ(run.status, kExitUsage) << run.err;
                EXPECT_NE(run.err.find("output: '" + c.output + "'"), std::string::npos) << run.err;
                EXPECT_EQ(server.Hits("/page.html"), hitsBefore);
            } else {
                EXPECT_EQ(run.status, kExitOk) << run.err;
                EXPECT_TRUE(fs::exists(work / c.written));
                // Removing the report makes the next table's run prove that it writes the file
                // again.
                fs::remove(work / c.written);
            }
            // After every attempt, the victim's contents and permissions must be unchanged.
            std::ifstream tool(victim);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(tool), {}), "#!/bin/sh\necho tool\n");
            EXPECT_EQ(fs::status(victim).permissions(), fs::perms::owner_all);
        }
    }

    // The same file named on the command line is trusted as given.
    (void)root.Write("work/quorvane.toml", "output = '../victim/bin/tool'\n");
    // Named with --config, the same file may climb out of the working folder and overwrite the
    // victim.
    const test::CliRun trusted =
        test::RunInProcess({"check", "--config", "quorvane.toml", server.Url("/page.html")});
    EXPECT_EQ(trusted.status, kExitOk) << trusted.err;
    std::ifstream tool(victim);
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(tool), {}), "#!/bin/sh\necho tool\n");
    // Even then the report is no program.
    EXPECT_EQ(fs::status(victim).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST(ConfigFile, HelpNamesTheOption)
{
    // Help must list the option with its argument name.
    EXPECT_NE(test::RunInProcess({"--help"}).out.find("--config FILE"), std::string::npos);
}

} // namespace
} // namespace quorvane::cli
