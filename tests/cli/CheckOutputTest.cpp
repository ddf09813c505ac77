/*
 * Tests what the "check" subcommand leaves behind besides its rows: exit statuses, the report file
 * written with --output, the summary line on a terminal, and how the built program ends on SIGINT
 * and SIGTERM. A scratch folder per test holds report files, and its entry count shows whether a
 * temporary file was left. Write failures are provoked by a missing folder and by a zero file size
 * limit set in a shell. Signal tests fork and exec the built program and wait for its probe to
 * reach a stalling route.
 */
#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::cli {
namespace {

using quorvane::test::LoopbackServer;
using quorvane::test::Reply;
namespace fs = std::filesystem;

// Reads in binary mode so reports compare byte for byte.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A fresh folder for one test, removed with everything in it.
class ScratchFolder
{
public:
    // The path depends only on the process id, so leftovers of an earlier run are removed before
    // the folder is made again.
    ScratchFolder()
        : m_path(fs::temp_directory_path() / ("quorvane-cli-test-" + std::to_string(::getpid())))
    {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~ScratchFolder() { fs::remove_all(m_path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const fs::path& Path() const { return m_path; }
    // Counts only the folder's direct entries.
    [[nodiscard]] std::size_t Entries() const
    {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(m_path), fs::directory_iterator()));
    }

private:
    fs::path m_path;
};

class CheckOutputTest : public testing::Test
{
protected:
    CheckOutputTest()
    {
        // One link of each outcome: ok.html is ok, walled answers 999 (blocked) and gone.png has
        // no route (broken).
        m_server.Route("/page.html",
                       Reply::Html(200,
                                   "<a href=\"ok.html\">ok</a><a href=\"walled\">w</a>"
                                   "<img src=\"gone.png\">"));
        m_server.Route("/fine.html", Reply::Html(200, "<a href=\"ok.html\">ok</a>"));
        m_server.Route("/ok.html", Reply::Html(200, "ok"));
        m_server.Route("/walled", Reply::Html(999, "no robots"));
    }

    LoopbackServer m_server;
};

TEST_F(CheckOutputTest, ExitStatusTellsWhatHappened)
{
    // Exit statuses: the junit format fails the same way as text, a "nan" timeout is a usage
    // error, and "links" also reports a page it cannot fetch.
    const struct
    {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"check", m_server.Url("/fine.html")}, kExitOk},
        {{"check", m_server.Url("/page.html")}, kExitFailed},
        {{"check", "--format", "junit", m_server.Url("/page.html")}, kExitFailed},
        {{"check", "--timeout", "nan", m_server.Url("/fine.html")}, kExitUsage},
        {{"check", m_server.Url("/missing.html")}, kExitNotFetched},
        {{"links", m_server.Url("/missing.html")}, kExitNotFetched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(test::RunInProcess(c.arguments).status, c.status);
    }
}

TEST_F(CheckOutputTest, OutputFileHoldsTheWholeReportAndReplacesAnOldOne)
{
    const ScratchFolder folder;
    const fs::path report = folder.Path() / "report.csv";
    // The old file is longer than the new report, so any leftover bytes would show in the
    // comparison.
    std::ofstream(report) << "an older, longer report that must not show through\n";
    // The old file is an executable; the report that replaces it must not be one.
    fs::permissions(report,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);
    const test::CliRun toFile = test::RunInProcess(
        {"check", "--format", "csv", "--output", report.string(), m_server.Url("/page.html")});
    EXPECT_EQ(toFile.status, kExitFailed);
    EXPECT_EQ(toFile.out, "");
    const test::CliRun toOut = test::RunInProcess({"check", "--format", "csv", m_server.Url("/page.html")});
    // The file must match what the same check prints to standard output.
    EXPECT_EQ(ReadWhole(report), toOut.out);
    EXPECT_EQ(folder.Entries(), 1U) << "a temporary file was left behind";
    // umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat written
    {};
    ASSERT_EQ(::stat(report.c_str(), &written), 0);
    // The new file gets 0666 less the umask, so none of the old file's execute bits survive.
    EXPECT_EQ(written.st_mode & 07777, 0666 & ~mask);
}

TEST_F(CheckOutputTest, FailedWriteLeavesTheOldFileAndSaysWhy)
{
    const ScratchFolder folder;
    const fs::path report = folder.Path() / "report.xml";
    std::ofstream(report) << "old";
    // No folder to write into.
    const fs::path nowhere = folder.Path() / "missing" / "report.xml";
    const test::CliRun run =
        test::RunInProcess({"check", "--output", nowhere.string(), m_server.Url("/fine.html")});
    EXPECT_EQ(run.status, kExitCannotWrite);
    // The message ends with the system's text for the failing call.
    EXPECT_EQ(run.err, "quorvane-cli: cannot write " + nowhere.string() + ": No such file or directory\n");

    // A file size limit of 0 makes every write fail, even for root; the shell ignores SIGXFSZ so
    // that the write returns an error instead of killing the program.
    const std::string command = "ulimit -f 0; trap '' XFSZ; " + std::string(QUORVANE_CLI_PATH) +
                                " check --format junit --output " + report.string() + " " +
                                m_server.Url("/page.html") + " >/dev/null 2>&1";
    // The command runs through sh so that ulimit and trap apply only to the built program.
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, kExitCannotWrite);
    // A failed write leaves the old report untouched and no temporary file beside it.
    EXPECT_EQ(ReadWhole(report), "old");
    EXPECT_EQ(folder.Entries(), 1U) << "a temporary file was left behind";
}

TEST_F(CheckOutputTest, SummaryEndsACheckOnATerminalInColourUnlessNoColor)
{
    ::unsetenv("NO_COLOR");
    // The third argument makes the run behave as on a terminal, which turns on colour and the
    // summary.
    const test::CliRun coloured = test::RunInProcess({"check", m_server.Url("/page.html")}, {}, true);
    EXPECT_NE(coloured.out.find("\x1b[31mbroken\x1b[0m\t" + m_server.Url("/gone.png")), std::string::npos)
        << coloured.out;
    // Colours: green ok, red broken, yellow blocked. The summary may follow a newline or
    // "\r\x1b[K", which clears a progress line before it is written.
    const std::regex summary(
        "(^|\\n|\\r\\x1b\\[K)3 addresses: \\x1b\\[32m1 ok\\x1b\\[0m, \\x1b\\[31m1 "
        "broken\\x1b\\[0m, \\x1b\\[33m1 blocked\\x1b\\[0m, 0 excluded in [0-9]+\\.[0-9] s\\n$");
    EXPECT_TRUE(std::regex_search(coloured.err, summary)) << coloured.err;

    // NO_COLOR turns colour off whether it is "1" or empty, as long as it is set.
    for (const char* value : {"1", ""}) {
        ::setenv("NO_COLOR", value, 1);
        const test::CliRun plain = test::RunInProcess({"check", m_server.Url("/page.html")}, {}, true);
        EXPECT_EQ(plain.out.find('\x1b'), std::string::npos) << plain.out;
        EXPECT_TRUE(std::regex_search(plain.err,
                                      std::regex("3 addresses: 1 ok, 1 broken, 1 blocked, 0 excluded in "
                                                 "[0-9]+\\.[0-9] s\\n$")))
            << plain.err;
    }
    ::unsetenv("NO_COLOR");

    // --quiet, or output that is not a terminal, leaves standard error empty.
    const test::CliRun quiet = test::RunInProcess({"check", "--quiet", m_server.Url("/page.html")}, {}, true);
    EXPECT_EQ(quiet.err, "");
    const test::CliRun piped = test::RunInProcess({"check", m_server.Url("/page.html")});
    EXPECT_EQ(piped.err, "");
}

// Runs the built program on a page whose one link never answers, sends `signal` once the probe
// has reached the server, and returns the exit status.
int ExitStatusAfterSignal(LoopbackServer& server, int signal)
{
    std::stop_source reached;
    const std::jthread watcher = server.StopOnNextHit("/stall", reached);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        const std::string address = server.Url("/waits.html");
        ::execl(QUORVANE_CLI_PATH, QUORVANE_CLI_PATH, "check", address.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!reached.stop_requested() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program must catch each signal and exit normally with the status a shell reports for it, so
// ExitStatusAfterSignal does not return -1.
TEST_F(CheckOutputTest, BuiltProgramStopsOnSignalsWithTheShellsStatus)
{
    m_server.RouteStall("/stall");
    m_server.Route("/waits.html", Reply::Html(200, "<a href=\"stall\">s</a>"));
    const struct
    {
        int signal;
        int status;
    } cases[] = {{SIGINT, kExitInterrupted}, {SIGTERM, kExitTerminated}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        EXPECT_EQ(ExitStatusAfterSignal(m_server, c.signal), c.status);
    }
}

} // namespace
} // namespace quorvane::cli
