// Writes the man page and the bash, zsh and fish completions of quorvane-cli from the same
// option definitions that parse its command line, so that they never fall behind. Runs at build
// time: quorvane-cli-docs FOLDER.

#include "cli/CommandContext.h"
#include "net/Version.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvane::cli {
namespace {

// What the documents need of one option or positional argument.
struct OptionDoc
{
    std::vector<std::string> names; // "-h", "--help"; empty for a positional argument
    std::string positional;         // "ADDRESS"
    std::string description;
    bool takesValue = false;
    bool repeats = false; // a positional taking several values
    bool required = false;
    std::vector<std::string> choices;
    std::string valueName; // "INT", "FILE", …
};

// One subcommand as the documents show it: its name, its description and its options in the order
// CLI11 lists them.
struct CommandDoc
{
    std::string name;
    std::string description;
    std::vector<OptionDoc> options;
};

// The choices of a set check, which CLI11 shows as "{text,json}" in the type name.
std::vector<std::string> ChoicesIn(const std::string& typeName)
{
    // "{text,json}" gives text and json; a type name without both braces gives no choices.
    std::vector<std::string> choices;
    const std::size_t open = typeName.find('{');
    // When there is no opening brace, the search from npos finds nothing, and the check below
    // returns empty.
    const std::size_t close = typeName.find('}', open);
    if (open == std::string::npos || close == std::string::npos) {
        return choices;
    }
    // The text between the braces is split at each comma, with no trimming of spaces.
    std::stringstream list(typeName.substr(open + 1, close - open - 1));
    for (std::string choice; std::getline(list, choice, ',');) {
        choices.push_back(choice);
    }
    return choices;
}

OptionDoc DocOf(const CLI::Option& option)
{
    OptionDoc doc;
    // Short names come first, each with one hyphen, then long names with two.
    for (const std::string& name : option.get_snames()) {
        doc.names.push_back("-" + name);
    }
    for (const std::string& name : option.get_lnames()) {
        doc.names.push_back("--" + name);
    }
    // An option with neither kind of name is positional and is documented by its name instead.
    if (doc.names.empty()) {
        doc.positional = option.get_name(true);
    }
    doc.description = option.get_description();
    // An option expecting at most zero values is a flag; more than one value marks a positional
    // that repeats.
    doc.takesValue = option.get_expected_max() > 0;
    doc.repeats = option.get_expected_max() > 1;
    doc.required = option.get_required();
    const std::string typeName = option.get_type_name();
    doc.choices = ChoicesIn(typeName);
    // The value name is the type name up to its first colon, or the whole type name when it has
    // none.
    doc.valueName = typeName.substr(0, typeName.find(':'));
    return doc;
}

std::vector<OptionDoc> OptionsOf(const CLI::App& app)
{
    std::vector<OptionDoc> options;
    for (const CLI::Option* option : app.get_options()) {
        options.push_back(DocOf(*option));
    }
    return options;
}

// Text for a roff line: backslashes and hyphens escaped, and no line that roff would take for a
// request.
std::string Roff(const std::string& text)
{
    // Backslashes become \e and hyphens \-, so roff prints them as written instead of reading an
    // escape or a breakable hyphen.
    std::string escaped;
    for (const char c : text) {
        if (c == '\\') {
            escaped += "\\e";
        } else if (c == '-') {
            escaped += "\\-";
        } else {
            escaped += c;
        }
    }
    // A line beginning with a dot or an apostrophe would be read as a request; the zero-width \&
    // in front keeps it text.
    if (!escaped.empty() && (escaped.front() == '.' || escaped.front() == '\'')) {
        escaped.insert(0, "\\&");
    }
    return escaped;
}

std::string Joined(const std::vector<std::string>& words, const std::string& between)
{
    // Empty input gives an empty string; {"-h", "--help"} with ", " gives "-h, --help".
    std::string joined;
    for (const std::string& word : words) {
        joined += (joined.empty() ? "" : between) + word;
    }
    return joined;
}

std::string ManPage(const CLI::App& app, const std::vector<CommandDoc>& commands)
{
    std::ostringstream man;
    // The page header carries the program's short version in its source field.
    man << ".TH QUORVANE\\-CLI 1 \"\" \"Quorvane " << kVersionShort << "\" \"User Commands\"\n"
        << ".SH NAME\nquorvane\\-cli \\- check the links and images of a web page from the command line\n"
        << ".SH SYNOPSIS\n";
    // One synopsis line per command, listing its positionals: required ones bare, optional ones
    // bracketed, repeating ones followed by "...".
    for (const CommandDoc& command : commands) {
        man << "\\fBquorvane\\-cli " << Roff(command.name) << "\\fR [\\fIOPTIONS\\fR]";
        for (const OptionDoc& option : command.options) {
            if (!option.positional.empty()) {
                const std::string word =
                    "\\fI" + Roff(option.positional) + "\\fR" + (option.repeats ? "..." : "");
                man << " " << (option.required ? word : "[" + word + "]");
            }
        }
        man << "\n.br\n";
    }
    man << ".B quorvane\\-cli \\-\\-version\n"
        << ".SH DESCRIPTION\n"
        << Roff(app.get_description()) << "\n"
        << ".B check\nfetches a page, lists its links and images as absolute addresses, requests each of "
           "them and reports which are broken, in a format a person or a CI system reads. With "
           "\\-\\-recurse it crawls the site from that page, reading each page in scope once and "
           "requesting each address found once.\n"
        << ".SH COMMANDS\n";
    // A .SS section per command and a tagged paragraph per option; a named option shows its names
    // in bold and its value in italics, as choices joined by "|" (e.g. text|json) or else as its
    // value name.
    for (const CommandDoc& command : commands) {
        man << ".SS " << Roff(command.name) << "\n" << Roff(command.description) << ".\n";
        for (const OptionDoc& option : command.options) {
            man << ".TP\n";
            if (option.names.empty()) {
                man << ".I " << Roff(option.positional) << "\n";
            } else {
                man << "\\fB" << Roff(Joined(option.names, ", ")) << "\\fR";
                if (option.takesValue) {
                    man << " \\fI"
                        << Roff(option.choices.empty() ? option.valueName : Joined(option.choices, "|"))
                        << "\\fR";
                }
                man << "\n";
            }
            man << Roff(option.description) << "\n";
        }
    }
    // The exit statuses, environment and files sections are fixed text, not drawn from the option
    // definitions.
    man << ".SH EXIT STATUS\n"
        << ".TP\n0\nNothing is broken (blocked addresses do not count); for probe, every address is alive.\n"
        << ".TP\n1\nSome address is broken (probe: not alive).\n"
        << ".TP\n2\nBad usage: an unknown command or option, a bad value, a blank address.\n"
        << ".TP\n3\nThe page itself could not be fetched (check and links).\n"
        << ".TP\n4\nThe report could not be written (check \\-\\-output, or a closed standard output); "
           "a file named by \\-\\-output is then left as it was.\n"
        << ".TP\n130\nStopped by Ctrl\\-C (SIGINT).\n"
        << ".TP\n143\nStopped by SIGTERM.\n"
        << ".SH ENVIRONMENT\n"
        << ".TP\nNO_COLOR\nWhen set, to any value, no colours are written.\n"
        << ".TP\nhttp_proxy, https_proxy, no_proxy\nThe proxies requests go through.\n"
        << ".SH FILES\n"
        << ".TP\nquorvane.toml\nOptions read from the current folder, if the file is there, unless "
           "\\fB\\-\\-config\\fR \\fIFILE\\fR (before or after the command) names another, which must "
           "exist. Keys are the long options without \\-\\-, at the top for every command that has the "
           "option or in a table named after a command, which wins there; the command line wins over "
           "both. A file found in the current folder is announced on stderr unless \\fB\\-\\-quiet\\fR is "
           "on the command line, and its output must name a file inside that folder.\n"
        << ".SH SEE ALSO\n.BR quorvane (1)\n";
    return man.str();
}

std::string BashWords(const std::vector<std::string>& words)
{
    // The words are joined by spaces inside double quotes, as one argument to compgen -W.
    return "\"" + Joined(words, " ") + "\"";
}

std::string BashCompletion(const std::vector<CommandDoc>& commands,
                           const std::vector<OptionDoc>& appOptions,
                           const std::vector<std::string>& topWords,
                           const std::vector<std::string>& commandNames)
{
    // The program's own options that take a value (--config FILE): their value is no command.
    std::vector<std::string> valued;
    // Every name of each top-level option that takes a value is collected, short and long alike.
    for (const OptionDoc& option : appOptions) {
        if (option.takesValue) {
            valued.insert(valued.end(), option.names.begin(), option.names.end());
        }
    }
    // This case arm sets skip, so that the word after such an option, its value, is not taken for
    // the command; it is left out when there is no such option.
    const std::string valuedCase = valued.empty() ? std::string() : Joined(valued, "|") + ") skip=1 ;; ";
    std::ostringstream bash;
    // The generated loop takes the first word before the cursor that is neither an option nor a
    // skipped value as the command.
    bash << "# bash completion for quorvane-cli, generated from its option definitions.\n"
         << "_quorvane_cli()\n{\n"
         << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= word skip=\n"
         << "    for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
         << "        if [ -n \"$skip\" ]; then skip=; continue; fi\n"
         << "        case $word in " << valuedCase << "-*) ;; *) command=$word; break ;; esac\n"
         << "    done\n";
    // Right after a top-level option that takes a value, file names are completed.
    if (!valued.empty()) {
        bash << "    case $prev in\n"
             << "    " << Joined(valued, "|") << ")\n"
             << "        compopt -o filenames 2>/dev/null\n"
             << "        COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
             << "    esac\n";
    }
    // Until a command is typed, the choices are the command names and the top-level options.
    bash << "    case $command in\n"
         << "    \"\")\n        COMPREPLY=($(compgen -W " << BashWords(topWords) << " -- \"$cur\")) ;;\n";
    for (const CommandDoc& command : commands) {
        bash << "    " << command.name << ")\n        case $prev in\n";
        std::vector<std::string> words;
        std::string positionalWords;
        // For each option of the command, its names are added to the words offered; options with
        // choices complete those choices after the option, FILE options complete file names, and
        // any other option taking a value returns with nothing, so no option name is offered as
        // its value.
        for (const OptionDoc& option : command.options) {
            words.insert(words.end(), option.names.begin(), option.names.end());
            // A positional named COMMAND adds the command names to the words offered.
            if (!option.positional.empty() && option.positional == "COMMAND") {
                positionalWords = Joined(commandNames, " ");
            }
            // Positionals and flags need no case for the word after them.
            if (option.names.empty() || !option.takesValue) {
                continue;
            }
            bash << "        " << Joined(option.names, "|") << ")\n";
            if (!option.choices.empty()) {
                bash << "            COMPREPLY=($(compgen -W " << BashWords(option.choices)
                     << " -- \"$cur\")); return ;;\n";
            } else if (option.valueName == "FILE") {
                bash << "            compopt -o filenames 2>/dev/null\n"
                     << "            COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
            } else {
                bash << "            return ;;\n";
            }
        }
        // Otherwise, every option name of the command is offered, with the command names when it
        // has a COMMAND positional.
        bash << "        esac\n"
             << "        COMPREPLY=($(compgen -W \"" << Joined(words, " ")
             << (positionalWords.empty() ? "" : " " + positionalWords) << "\" -- \"$cur\")) ;;\n";
    }
    bash << "    esac\n}\ncomplete -F _quorvane_cli quorvane-cli\n";
    return bash.str();
}

// Text inside single quotes of zsh; `[`, `]` and `:` are escaped too, as _arguments reads them.
std::string Zsh(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '\'') {
            // A single quote closes the quoted text, adds an escaped quote and reopens it.
            escaped += "'\\''";
        } else if (c == '[' || c == ']' || c == ':' || c == '\\') {
            escaped += std::string("\\") + c;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string ZshCompletion(const CLI::App& app,
                          const std::vector<CommandDoc>& commands,
                          const std::vector<std::string>& commandNames)
{
    std::ostringstream zsh;
    zsh << "#compdef quorvane-cli\n"
        << "# zsh completion for quorvane-cli, generated from its option definitions.\n"
        << "_quorvane-cli() {\n"
        << "    local context state state_descr line\n"
        << "    typeset -A opt_args\n"
        << "    _arguments -C \\\n";
    // Every top-level option that takes a value is completed with file names, whatever its value
    // name.
    for (const OptionDoc& option : OptionsOf(app)) {
        for (const std::string& name : option.names) {
            // --help and --version end the line; --config FILE goes before the command.
            if (option.takesValue) {
                zsh << "        '" << name << "[" << Zsh(option.description) << "]:file:_files' \\\n";
            } else {
                zsh << "        '(- *)" << name << "[" << Zsh(option.description) << "]' \\\n";
            }
        }
    }
    // The first word is completed as a command; with "*::" the words after it are then handed to
    // the command's own case, $line[1] being the command.
    zsh << "        '1:command:->command' \\\n"
        << "        '*::argument:->argument'\n"
        << "    case $state in\n"
        << "    command)\n"
        << "        local -a commands=(\n";
    // Each entry reads name:description, which _describe shows side by side.
    for (const CommandDoc& command : commands) {
        zsh << "            '" << Zsh(command.name) << ":" << Zsh(command.description) << "'\n";
    }
    zsh << "        )\n"
        << "        _describe -t commands command commands ;;\n"
        << "    argument)\n"
        << "        case $line[1] in\n";
    for (const CommandDoc& command : commands) {
        zsh << "        " << command.name << ")\n            _arguments";
        for (const OptionDoc& option : command.options) {
            std::string action;
            // The value action depends on the option: choices are listed, FILE completes files, a
            // COMMAND positional lists the commands, other positionals complete URLs, and any
            // other valued option gets a bare message with no completion.
            if (!option.choices.empty()) {
                action = ":" + Zsh(option.valueName) + ":(" + Joined(option.choices, " ") + ")";
            } else if (option.valueName == "FILE") {
                action = ":file:_files";
            } else if (option.positional == "COMMAND") {
                action = ":command:(" + Joined(commandNames, " ") + ")";
            } else if (!option.positional.empty()) {
                action = ":" + Zsh(option.positional) + ":_urls";
            } else if (option.takesValue) {
                action = ":" + Zsh(option.valueName) + ": ";
            }
            // Each name gets its own spec, with the action appended only when the option takes a
            // value.
            for (const std::string& name : option.names) {
                zsh << " \\\n                '" << name << "[" << Zsh(option.description) << "]"
                    << (option.takesValue ? action : "") << "'";
            }
            // A positional becomes a spec of its own, prefixed "*" when it repeats.
            if (!option.positional.empty()) {
                zsh << " \\\n                '" << (option.repeats ? "*" : "") << action << "'";
            }
        }
        zsh << " ;;\n";
    }
    zsh << "        esac ;;\n"
        << "    esac\n"
        << "}\n"
        << "_quorvane-cli \"$@\"\n";
    return zsh.str();
}

// Text inside single quotes of fish.
std::string Fish(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        // Backslashes and single quotes are each preceded by a backslash.
        if (c == '\\' || c == '\'') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

void FishNames(std::ostream& fish, const OptionDoc& option)
{
    for (const std::string& name : option.names) {
        // "--output" becomes "-l output" and "-o" becomes "-s o".
        fish << (name.rfind("--", 0) == 0 ? " -l " + name.substr(2) : " -s " + name.substr(1));
    }
}

std::string FishCompletion(const CLI::App& app,
                           const std::vector<CommandDoc>& commands,
                           const std::vector<std::string>& commandNames)
{
    std::ostringstream fish;
    fish << "# fish completion for quorvane-cli, generated from its option definitions.\n"
         << "complete -c quorvane-cli -f\n";
    for (const OptionDoc& option : OptionsOf(app)) {
        // Top-level options are offered only while no command has been typed.
        fish << "complete -c quorvane-cli -n __fish_use_subcommand";
        FishNames(fish, option);
        fish << " -d '" << Fish(option.description) << "'\n";
    }
    for (const CommandDoc& command : commands) {
        fish << "complete -c quorvane-cli -n __fish_use_subcommand -a " << command.name << " -d '"
             << Fish(command.description) << "'\n";
    }
    for (const CommandDoc& command : commands) {
        // The options of a command are offered once that command is among the words typed.
        const std::string condition = " -n '__fish_seen_subcommand_from " + command.name + "'";
        for (const OptionDoc& option : command.options) {
            // A COMMAND positional offers the command names and requires one of them.
            if (option.positional == "COMMAND") {
                fish << "complete -c quorvane-cli" << condition << " -x -a '" << Joined(commandNames, " ")
                     << "'\n";
            }
            if (option.names.empty()) {
                continue;
            }
            fish << "complete -c quorvane-cli" << condition;
            FishNames(fish, option);
            // Options with choices take exactly one of them, FILE options take a value with file
            // completion, and other valued options take a value with no files offered.
            if (!option.choices.empty()) {
                fish << " -x -a '" << Fish(Joined(option.choices, " ")) << "'";
            } else if (option.valueName == "FILE") {
                fish << " -r -F";
            } else if (option.takesValue) {
                fish << " -x";
            }
            fish << " -d '" << Fish(option.description) << "'\n";
        }
    }
    return fish.str();
}

bool WriteDocument(const std::string& path, const std::string& text)
{
    // Binary mode writes the newlines unchanged; an existing file is truncated.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closed before the check, so a failure when the last data is flushed also shows in the stream
    // state.
    file.close();
    if (!file) {
        std::cerr << "quorvane-cli-docs: cannot write " << path << '\n';
        return false;
    }
    return true;
}

int Generate(const std::string& folder)
{
    // MakeCliApp needs a context, but nothing is run here, so both of its streams go to a string
    // stream that is never read.
    std::ostringstream unused;
    CommandContext context{unused, unused, {}};
    const std::unique_ptr<CLI::App> app = MakeCliApp(context);
    std::vector<CommandDoc> commands;
    std::vector<std::string> commandNames;
    // The predicate picks every subcommand, in the order the app lists them.
    for (const CLI::App* command : app->get_subcommands([](const CLI::App*) { return true; })) {
        commands.push_back({command->get_name(), command->get_description(), OptionsOf(*command)});
        commandNames.push_back(command->get_name());
    }
    // Bash offers these before any command is typed: the command names, then every name of each
    // top-level option.
    std::vector<std::string> topWords = commandNames;
    for (const OptionDoc& option : OptionsOf(*app)) {
        topWords.insert(topWords.end(), option.names.begin(), option.names.end());
    }
    // The && chain stops at the first file that cannot be written, so the files after it are not
    // written.
    const bool written =
        WriteDocument(folder + "/quorvane-cli.1", ManPage(*app, commands)) &&
        WriteDocument(folder + "/quorvane-cli.bash",
                      BashCompletion(commands, OptionsOf(*app), topWords, commandNames)) &&
        WriteDocument(folder + "/_quorvane-cli", ZshCompletion(*app, commands, commandNames)) &&
        WriteDocument(folder + "/quorvane-cli.fish", FishCompletion(*app, commands, commandNames));
    // 1 when any file could not be written, else 0.
    return written ? 0 : 1;
}

} // namespace
} // namespace quorvane::cli

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted; anything else is a usage error with
    // status 2.
    if (argc != 2) {
        std::cerr << "usage: quorvane-cli-docs FOLDER\n";
        return 2;
    }
    return quorvane::cli::Generate(argv[1]);
}
