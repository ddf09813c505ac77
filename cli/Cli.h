#pragma once

#include <iosfwd>
#include <stop_token>
#include <string_view>

namespace quorvane::cli {

// Exit statuses of quorvane-cli.
inline constexpr int kExitOk = 0;
// Something checked is broken (or, for probe, not alive).
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// The page to read could not be fetched, so nothing is known about its links.
inline constexpr int kExitNotFetched = 3;
// The report could not be written (--output, or a closed standard output).
inline constexpr int kExitCannotWrite = 4;
// Stopped by Ctrl-C or by SIGTERM, as shells report those signals.
inline constexpr int kExitInterrupted = 130;
inline constexpr int kExitTerminated = 143;

// The configuration file read when --config names none; a missing one is no error.
inline constexpr std::string_view kDefaultConfigFile = "quorvane.toml";

// Runs quorvane-cli with its arguments (argv[0] is the program name) and returns the exit status.
// Output goes to `out`, messages and usage to `err`; `stop` ends a running command early;
// `errIsTerminal` tells whether `err` is a terminal, where progress and the summary are shown;
// `outIsTerminal` whether `out` is one, where the text output is coloured.
// `in` is standard input (null reads as empty); `defaultConfigFile` is read when --config is not
// given and the file exists (empty reads none).
[[nodiscard]] int RunCli(int argc,
                         const char* const* argv,
                         std::ostream& out,
                         std::ostream& err,
                         std::stop_token stop = {},
                         bool errIsTerminal = false,
                         bool outIsTerminal = false,
                         std::istream* in = nullptr,
                         std::string_view defaultConfigFile = kDefaultConfigFile);

} // namespace quorvane::cli
