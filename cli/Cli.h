#pragma once

#include <iosfwd>
#include <stop_token>

namespace quorvane::cli {

// Exit statuses of quorvane-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// Stopped by Ctrl-C, as shells report SIGINT.
inline constexpr int kExitInterrupted = 130;

// Runs quorvane-cli with its arguments (argv[0] is the program name) and returns the exit status.
// Output goes to `out`, messages and usage to `err`; `stop` ends a running command early;
// `errIsTerminal` tells whether `err` is a terminal, where progress lines are shown; `in` is
// standard input (null reads as empty).
[[nodiscard]] int RunCli(int argc,
                         const char* const* argv,
                         std::ostream& out,
                         std::ostream& err,
                         std::stop_token stop = {},
                         bool errIsTerminal = false,
                         std::istream* in = nullptr);

} // namespace quorvane::cli
