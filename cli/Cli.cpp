#include "cli/Cli.h"

#include "cli/CommandContext.h"
#include "net/ControlCharacters.h"
#include "net/Version.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <ostream>

namespace quorvane::cli {

namespace {

// The word where the command's name stands: the first that is no option, past --config's value.
const char* CommandWord(int argc, const char* const* argv)
{
    for (int at = 1; at < argc; ++at) {
        const std::string_view word = argv[at];
        if (word == "--config") {
            ++at;
        } else if (!word.empty() && word.front() != '-') {
            return argv[at];
        } else if (word.empty() || !word.starts_with("--config=")) {
            return nullptr;
        }
    }
    return nullptr;
}

// Prints the usage hint after every message about bad usage. The message may quote a value of a
// configuration file that someone else wrote, so nothing in it may act on the terminal.
int UsageError(std::ostream& err, const std::string& message)
{
    err << "quorvane-cli: " << EscapeControls(message) << "\n"
        << "Run 'quorvane-cli --help' for usage.\n";
    return kExitUsage;
}

} // namespace

CLI::App* FindCommand(const CLI::App& app, const std::string& name)
{
    try {
        return app.get_subcommand(name);
    } catch (const CLI::OptionNotFound&) {
        return nullptr;
    }
}

void AddHelpCommand(CLI::App& app, CommandContext& context)
{
    auto command = std::make_shared<std::string>();
    CLI::App* help = app.add_subcommand("help", "Show the help of quorvane-cli or of one command");
    help->add_option("COMMAND", *command, "The command to show the help of");
    help->callback([&app, command, &context] {
        if (command->empty()) {
            // app.help() would show the help of the command running, which is this one.
            context.out << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
            return;
        }
        // "help help" is as valid as any other command's help.
        const CLI::App* found = FindCommand(app, *command);
        if (found == nullptr) {
            context.exitStatus = UsageError(context.err, "unknown command '" + *command + "'");
            return;
        }
        context.out << found->help(app.get_name());
    });
}

std::unique_ptr<CLI::App> MakeCliApp(CommandContext& context)
{
    auto app =
        std::make_unique<CLI::App>("Quorvane checks the links and images of a web page.", "quorvane-cli");
    app->set_version_flag("--version", std::string("quorvane-cli ") + kVersionShort);
    app->require_subcommand(1);
    // The commands pass what they do not know to the application, so that --config may follow the
    // command's name as well as come before it.
    app->fallthrough(true);
    AddConfigOption(*app, context);
    AddProbeCommand(*app, context);
    AddCheckCommand(*app, context);
    AddLinksCommand(*app, context);
    // The application's own options work after a command's name too, so its help tells of them.
    for (CLI::App* command : app->get_subcommands([](const CLI::App*) { return true; })) {
        command->footer("Also after the command's name:\n"
                        "  --config FILE               Read options from this TOML file (default: "
                        "quorvane.toml here, when there is one)\n"
                        "  --version                   Display program version information and exit");
    }
    AddHelpCommand(*app, context);
    return app;
}

int RunCli(int argc,
           const char* const* argv,
           std::ostream& out,
           std::ostream& err,
           std::stop_token stop,
           bool errIsTerminal,
           bool outIsTerminal,
           std::istream* in,
           std::string_view defaultConfigFile)
{
    // Any value of NO_COLOR, even an empty one, turns colours off.
    CommandContext context{
        out, err, std::move(stop), errIsTerminal, outIsTerminal, std::getenv("NO_COLOR") != nullptr, in};
    context.defaultConfigFile = defaultConfigFile;
    const std::unique_ptr<CLI::App> app = MakeCliApp(context);
    try {
        app->parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app->help();
        return kExitOk;
    } catch (const CLI::CallForAllHelp&) {
        out << app->help("", CLI::AppFormatMode::All);
        return kExitOk;
    } catch (const CLI::CallForVersion&) {
        out << app->version() << '\n';
        return kExitOk;
    } catch (const CLI::FileError&) {
        // Only a file that --config names is missed: without it, a missing default is no error.
        return UsageError(
            err, "cannot read the configuration file '" + app->get_config_ptr()->as<std::string>() + "'");
    } catch (const CLI::ParseError& error) {
        // CLI11 would ask for a subcommand, or call the word unexpected; a person typed a command
        // that does not exist.
        if (const char* word = CommandWord(argc, argv);
            word != nullptr && FindCommand(*app, word) == nullptr) {
            return UsageError(err, std::string("unknown command '") + word + "'");
        }
        return UsageError(err, error.what());
    }
    return context.exitStatus;
}

} // namespace quorvane::cli
