#include "cli/Cli.h"

#include "cli/CommandContext.h"
#include "net/Version.h"

#include <CLI/CLI.hpp>
#include <ostream>

namespace quorvane::cli {

int RunCli(int argc,
           const char* const* argv,
           std::ostream& out,
           std::ostream& err,
           std::stop_token stop,
           bool errIsTerminal,
           std::istream* in)
{
    CLI::App app("Quorvane checks the links and images of a web page.", "quorvane-cli");
    app.set_version_flag("--version", std::string("quorvane-cli ") + kVersionShort);
    app.require_subcommand(1);
    app.fallthrough(false);

    CommandContext context{out, err, std::move(stop), errIsTerminal, in};
    AddProbeCommand(app, context);
    AddCheckCommand(app, context);
    AddLinksCommand(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kExitOk;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return kExitOk;
    } catch (const CLI::CallForVersion&) {
        out << app.version() << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        err << "quorvane-cli: " << error.what() << "\n"
            << "Run 'quorvane-cli --help' for usage.\n";
        return kExitUsage;
    }
    return context.exitStatus;
}

} // namespace quorvane::cli
