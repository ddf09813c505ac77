#pragma once

#include <iosfwd>
#include <stop_token>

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
    // A progress line is shown only where a person watches.
    bool errIsTerminal = false;
    // Standard input, for "probe -"; null reads as empty.
    std::istream* in = nullptr;
    int exitStatus = 0;
};

// Each subcommand adds itself to the application; it runs from the subcommand's callback.
void AddProbeCommand(CLI::App& app, CommandContext& context);
void AddCheckCommand(CLI::App& app, CommandContext& context);
void AddLinksCommand(CLI::App& app, CommandContext& context);

} // namespace quorvane::cli
