/*
 * Checks how the command line treats bad input, and compares its help text with the docs shipped
 * beside it. Bad values and unknown commands must end with the usage status and a short message
 * naming the problem. The help command must print exactly what --help prints. Every command and
 * long option the parser defines must appear in its --help, in the man page and in all three shell
 * completion files, and the bash file must also pass a syntax check.
 */
#include "cli/CommandContext.h"
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <sstream>

namespace quorvane::cli {
namespace {

TEST(Usage, BadValuesAreToldInWords)
{
    // The unknown command is tried alone, after help and after the global --config option, and
    // must be reported in the same words each time.
    const struct
    {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"check", "--timeout", "-1", "a"}, "--timeout: must be a positive number of seconds, not '-1'"},
        {{"probe", "--timeout", "0", "a"}, "--timeout: must be a positive number of seconds, not '0'"},
        {{"check", "--timeout", "nan", "a"}, "--timeout: must be a positive number of seconds, not 'nan'"},
        {{"check", "--timeout", "inf", "a"}, "--timeout: must be a positive number of seconds, not 'inf'"},
        {{"check", "--timeout", "-infinity", "a"}, "must be a positive number of seconds"},
        {{"check", "--timeout", "2s", "a"}, "must be a positive number of seconds"},
        {{"check", "--jobs", "0", "a"}, "--jobs: must be a whole number from 1 to 256, not '0'"},
        {{"probe", "--retries", "2.5", "a"}, "--retries: must be a whole number from 0 to 20, not '2.5'"},
        {{"frobnicate"}, "quorvane-cli: unknown command 'frobnicate'\n"},
        {{"help", "frobnicate"}, "quorvane-cli: unknown command 'frobnicate'\n"},
        {{"--config", "/dev/null", "frobnicate"}, "quorvane-cli: unknown command 'frobnicate'\n"},
    };
    // Each case must end with kExitUsage, and stderr must hold the message and stay under 200
    // bytes, so printing the whole help in place of the message fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const test::CliRun run = test::RunInProcess(c.arguments);
        EXPECT_EQ(run.status, kExitUsage);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_LT(run.err.size(), 200U) << run.err;
    }
}

TEST(Usage, HelpCommandPrintsWhatHelpOptionPrints)
{
    // Bare help must match top-level --help; each command's help must match its own --help exactly
    // and name the command in its usage line.
    EXPECT_EQ(test::RunInProcess({"help"}).out, test::RunInProcess({"--help"}).out);
    for (const char* command : {"check", "links", "probe", "help"}) {
        SCOPED_TRACE(command);
        const test::CliRun help = test::RunInProcess({"help", command});
        EXPECT_EQ(help.status, kExitOk);
        EXPECT_EQ(help.out, test::RunInProcess({command, "--help"}).out);
        EXPECT_NE(help.out.find(std::string("Usage: quorvane-cli ") + command), std::string::npos)
            << help.out;
    }
}

std::string ReadWhole(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk; a file that cannot be opened records a
    // failure and yields an empty string, so every search in it fails as well.
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every command and every option of the parser shows in its --help, in the man page (with roff's
// escaped hyphens) and in each shell's completion.
TEST(Usage, HelpManPageAndCompletionsNameEveryOption)
{
    std::ostringstream unused;
    // The parser is built only to list its commands and options, so its output streams go to a
    // buffer that is never read.
    CommandContext context{unused, unused, {}};
    const std::unique_ptr<CLI::App> app = MakeCliApp(context);
    const std::string folder = QUORVANE_CLI_DOCS_DIR;
    const std::string man = ReadWhole(folder + "/quorvane-cli.1");
    const std::string completions[] = {ReadWhole(folder + "/quorvane-cli.bash"),
                                       ReadWhole(folder + "/_quorvane-cli"),
                                       ReadWhole(folder + "/quorvane-cli.fish")};
    // The predicate accepts every subcommand, so help is checked too, though it alone need not
    // mention --config FILE.
    for (CLI::App* command : app->get_subcommands([](const CLI::App*) { return true; })) {
        const std::string help = test::RunInProcess({command->get_name(), "--help"}).out;
        EXPECT_NE(man.find(".SS " + command->get_name()), std::string::npos) << command->get_name();
        if (command->get_name() != "help") {
            EXPECT_NE(help.find("--config FILE"), std::string::npos) << command->get_name();
        }
        for (const std::string& completion : completions) {
            EXPECT_NE(completion.find(command->get_name()), std::string::npos) << command->get_name();
        }
        for (const CLI::Option* option : command->get_options()) {
            for (const std::string& name : option->get_lnames()) {
                SCOPED_TRACE(command->get_name() + " --" + name);
                EXPECT_NE(help.find("--" + name), std::string::npos);
                // roff escapes every hyphen of the name too.
                std::string escaped;
                // For example "--jobs" is looked for as "\-\-jobs".
                for (const char c : "--" + name) {
                    escaped += c == '-' ? std::string("\\-") : std::string(1, c);
                }
                EXPECT_NE(man.find(escaped), std::string::npos);
                // The bash file must hold the plain option, the second file a '--name[ spec, and
                // the fish file the name after -l.
                EXPECT_NE(completions[0].find("--" + name), std::string::npos);
                EXPECT_NE(completions[1].find("'--" + name + "["), std::string::npos);
                EXPECT_NE(completions[2].find("-l " + name), std::string::npos);
            }
            // Options with no long name, such as positionals, are checked by their display name in
            // the help and the man page.
            if (option->get_lnames().empty()) {
                EXPECT_NE(help.find(option->get_name(true)), std::string::npos);
                EXPECT_NE(man.find(option->get_name(true)), std::string::npos);
            }
        }
    }
    // bash -n parses the script without running it, and std::system returns 0 only when bash exits
    // with status 0.
    EXPECT_EQ(std::system(("bash -n " + folder + "/quorvane-cli.bash").c_str()), 0);
}

} // namespace
} // namespace quorvane::cli
