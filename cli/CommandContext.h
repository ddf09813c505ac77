#pragma once

#include "cli/Cli.h"

#include <iosfwd>
#include <memory>
#include <stop_token>
#include <string>

namespace CLI {
class App;
}

namespace quorvane::cli {

// What every subcommand gets: where to read and write, when to stop, and where to leave its exit
// status.
struct CommandContext
{
    std::ostream& out;
    std::ostream& err;
    std::stop_token stop;
    // A progress line and the summary are shown only where a person watches.
    bool errIsTerminal = false;
    // Colours go only to a terminal...
    bool outIsTerminal = false;
    // ...and never when NO_COLOR is set.
    bool noColour = false;
    // Standard input, for "probe -"; null reads as empty.
    std::istream* in = nullptr;
    int exitStatus = 0;
    // Read when --config is not given, if it exists; empty reads none.
    std::string defaultConfigFile{kDefaultConfigFile};
};

// Each subcommand adds itself to the application; it runs from the subcommand's callback.
void AddProbeCommand(CLI::App& app, CommandContext& context);
void AddCheckCommand(CLI::App& app, CommandContext& context);
void AddLinksCommand(CLI::App& app, CommandContext& context);
void AddHelpCommand(CLI::App& app, CommandContext& context);
// --config FILE, read before the command runs; options on the command line win over it. Without
// --config, context.defaultConfigFile is read when it exists, and announced on context.err.
void AddConfigOption(CLI::App& app, const CommandContext& context);

// The whole command line with every command and option, not yet parsed: what RunCli runs, and
// what the man page and the shell completions are written from.
[[nodiscard]] std::unique_ptr<CLI::App> MakeCliApp(CommandContext& context);

// The command of that name, or null.
[[nodiscard]] CLI::App* FindCommand(const CLI::App& app, const std::string& name);

} // namespace quorvane::cli
