#pragma once

#include "cli/Cli.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace quorvane::cli::test {

// What one run of the command line printed and returned.
struct CliRun
{
    int status;
    std::string out;
    std::string err;
};

// Runs the command line in this process with the given arguments (without the program name);
// `onTerminal` makes it write as to a terminal on both outputs; `input` is its standard input.
// A quorvane.toml in the folder the tests run in is read only when `readsDefaultConfig` asks.
inline CliRun RunInProcess(std::vector<std::string> arguments,
                           std::stop_token stop = {},
                           bool onTerminal = false,
                           std::string input = {},
                           bool readsDefaultConfig = false)
{
    arguments.insert(arguments.begin(), "quorvane-cli");
    std::vector<const char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(std::move(input));
    const int status = RunCli(static_cast<int>(argv.size()),
                              argv.data(),
                              out,
                              err,
                              std::move(stop),
                              onTerminal,
                              onTerminal,
                              &in,
                              readsDefaultConfig ? kDefaultConfigFile : std::string_view());
    return {status, out.str(), err.str()};
}

// Runs the built program through the shell and returns its exit status.
inline int RunBuiltProgram(const std::string& arguments)
{
    const std::string command = std::string(QUORVANE_CLI_PATH) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace quorvane::cli::test
