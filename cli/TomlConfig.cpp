#include "cli/TomlConfig.h"

#include "cli/CommandContext.h"
#include "cli/ConfinedPath.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <toml++/toml.h>
#include <utility>

namespace quorvane::cli {

namespace {

// What a value of the file must be, from how its option is declared.
enum class ValueKind
{
    Boolean,
    WholeNumber,
    Number,
    Text
};

ValueKind KindOf(const CLI::Option& option)
{
    if (option.get_expected_max() == 0) {
        return ValueKind::Boolean; // a flag
    }
    // CLI11 puts the type first in the type name, before what the validators add after a colon.
    const std::string type = option.get_type_name();
    if (type.starts_with("INT")) {
        return ValueKind::WholeNumber;
    }
    if (type.starts_with("FLOAT")) {
        return ValueKind::Number;
    }
    return ValueKind::Text;
}

const char* KindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Boolean:
        return "true or false";
    case ValueKind::WholeNumber:
        return "a whole number";
    case ValueKind::Number:
        return "a number";
    case ValueKind::Text:
        break;
    }
    return "a string";
}

// The value as it would be typed on the command line; nothing when it has another type.
std::optional<std::string> Spelled(const toml::node& node, ValueKind kind)
{
    switch (kind) {
    case ValueKind::Boolean:
        if (const auto value = node.value_exact<bool>()) {
            return *value ? "true" : "false";
        }
        break;
    case ValueKind::Number:
        if (const auto value = node.value_exact<double>()) {
            // The shortest text that reads back as the same number.
            char text[64];
            const auto end = std::to_chars(std::begin(text), std::end(text), *value).ptr;
            return std::string(text, end);
        }
        [[fallthrough]]; // a whole number is a number too
    case ValueKind::WholeNumber:
        if (const auto value = node.value_exact<std::int64_t>()) {
            return std::to_string(*value);
        }
        break;
    case ValueKind::Text:
        if (const auto value = node.value_exact<std::string>()) {
            return *value;
        }
        break;
    }
    return std::nullopt;
}

// What the option's validators say against a value: the same rules as on the command line.
std::string Complaint(CLI::Option& option, std::string value)
{
    for (int index = 0;; ++index) {
        const CLI::Validator* validator = nullptr;
        try {
            validator = option.get_validator(index);
        } catch (const CLI::OptionNotFound&) {
            return {}; // CLI11 tells the end of its list of validators only this way
        }
        if (std::string complaint = (*validator)(value); !complaint.empty()) {
            return complaint;
        }
    }
}

// Whether --quiet is on the command line of the command that runs. Read before the file's values
// are applied, so a file's own `quiet = true` does not count.
bool QuietOnCommandLine(const CLI::App& app)
{
    for (const CLI::App* command : app.get_subcommands()) {
        const CLI::Option* quiet = command->get_option_no_throw("--quiet");
        if (quiet != nullptr && quiet->count() > 0 && quiet->as<bool>()) {
            return true;
        }
    }
    return false;
}

// The file as a person would find it: "./quorvane.toml" rather than a bare name.
std::string Shown(const std::string& file)
{
    const std::filesystem::path path(file);
    return path.is_relative() && !path.has_parent_path() ? "./" + file : file;
}

// Reads one file; each error it throws names the file and the line.
class FileReader
{
public:
    // `confinedTo`, when not empty, is the only folder an `output` of the file may write into.
    FileReader(std::string file, std::filesystem::path confinedTo)
        : m_file(std::move(file))
        , m_confinedTo(std::move(confinedTo))
    {}

    [[noreturn]] void Fail(const toml::source_region& where, const std::string& message) const
    {
        throw CLI::ConfigError(m_file + ":" + std::to_string(where.begin.line) + ": " + message);
    }

    // The option of `command` that `key` sets; an error when it has none that a file may set.
    CLI::Option& OptionFor(CLI::App& command, const toml::key& key) const
    {
        CLI::Option* option = command.get_option_no_throw("--" + std::string(key.str()));
        if (option == nullptr || !option->get_configurable()) {
            Fail(key.source(),
                 "unknown key '" + std::string(key.str()) + "' in [" + command.get_name() + "]");
        }
        return *option;
    }

    // The inputs `node` gives the option, checked as the command line would check them.
    // `scope` says for which command a key at the top was checked, when the check depends on it.
    [[nodiscard]] std::vector<std::string>
    Inputs(CLI::Option& option, const toml::key& key, const toml::node& node, const std::string& scope) const
    {
        const ValueKind kind = KindOf(option);
        const bool repeatable = option.get_expected_max() > 1;
        const std::string name(key.str());
        std::vector<std::string> inputs;
        // A repeatable option takes a list, or one value as a list of one.
        if (const toml::array* list = node.as_array(); repeatable && list != nullptr) {
            for (const toml::node& element : *list) {
                inputs.push_back(Checked(option, name, element, kind, scope, true));
            }
            return inputs;
        }
        inputs.push_back(Checked(option, name, node, kind, scope, repeatable));
        return inputs;
    }

private:
    std::string Checked(CLI::Option& option,
                        const std::string& name,
                        const toml::node& node,
                        ValueKind kind,
                        const std::string& scope,
                        bool repeatable) const
    {
        const std::optional<std::string> value = Spelled(node, kind);
        if (!value) {
            Fail(node.source(),
                 name + ": expected " + KindName(kind) + (repeatable ? ", or a list of them" : ""));
        }
        if (kind == ValueKind::Boolean) {
            return *value;
        }
        if (const std::string complaint = Complaint(option, *value); !complaint.empty()) {
            Fail(node.source(), name + ": " + complaint + scope);
        }
        if (name == "output" && !m_confinedTo.empty() && !value->empty()) {
            // A file found where the command runs may have come with a download or a clone; it
            // must not be able to replace files elsewhere, such as a program in another folder.
            if (const std::string complaint = OutsideFolderComplaint(*value, m_confinedTo);
                !complaint.empty()) {
                Fail(node.source(),
                     name + ": '" + *value + "' " + complaint +
                         "; a configuration file found in the working folder may only write inside it "
                         "(name the file with --config to allow this)");
            }
        }
        return *value;
    }

    std::string m_file;
    std::filesystem::path m_confinedTo;
};

} // namespace

TomlConfig::TomlConfig(CLI::App& app, std::ostream& err)
    : m_app(app)
    , m_err(err)
{}

std::string TomlConfig::to_config(const CLI::App* /*app*/,
                                  bool /*defaults*/,
                                  bool /*descriptions*/,
                                  std::string /*prefix*/) const
{
    return {};
}

std::vector<CLI::ConfigItem> TomlConfig::from_config(std::istream& input) const
{
    // CLI11 hands over the open file but not its name, which every message needs.
    const std::string file = m_app.get_config_ptr()->as<std::string>();
    // CLI11 counts the default file as given only after it has been read.
    const bool found = m_app.get_config_ptr()->count() == 0;
    std::filesystem::path confinedTo;
    if (found) {
        // Said even when the file asks for quiet: only the person typing the command may silence it.
        if (!QuietOnCommandLine(m_app)) {
            m_err << "quorvane-cli: reading options from " << Shown(file)
                  << " (found in the working folder)\n";
        }
        std::error_code error;
        confinedTo = std::filesystem::current_path(error);
        if (error) {
            throw CLI::ConfigError(file + ": cannot tell the working folder: " + error.message());
        }
    }
    const FileReader reader(file, confinedTo);
    const std::string text{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    toml::table root;
    try {
        root = toml::parse(text, file);
    } catch (const toml::parse_error& error) {
        reader.Fail(error.source(), std::string(error.description()));
    }

    std::vector<CLI::ConfigItem> settings;
    // A command's own table wins over the top level, so the tables are read first.
    std::set<std::pair<std::string, std::string>> setByTable;
    for (const auto& [key, node] : root) {
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            continue;
        }
        CLI::App* command = FindCommand(m_app, std::string(key.str()));
        if (command == nullptr) {
            reader.Fail(key.source(), "unknown table [" + std::string(key.str()) + "]");
        }
        for (const auto& [optionKey, value] : *table) {
            CLI::Option& option = reader.OptionFor(*command, optionKey);
            const std::string name(optionKey.str());
            settings.push_back({{command->get_name()}, name, reader.Inputs(option, optionKey, value, "")});
            setByTable.emplace(command->get_name(), name);
        }
    }
    for (const auto& [key, node] : root) {
        if (node.is_table()) {
            continue;
        }
        const std::string name(key.str());
        std::vector<std::pair<CLI::App*, CLI::Option*>> targets;
        for (CLI::App* command : m_app.get_subcommands([](const CLI::App*) { return true; })) {
            CLI::Option* option = command->get_option_no_throw("--" + name);
            if (option != nullptr && option->get_configurable()) {
                targets.emplace_back(command, option);
            }
        }
        if (targets.empty()) {
            reader.Fail(key.source(), "unknown key '" + name + "'");
        }
        // A value may suit one command and not another (a report format that only check writes);
        // the message then says which command refused it.
        const bool sameRules = std::all_of(targets.begin(), targets.end(), [&targets](const auto& target) {
            return target.second->get_type_name() == targets.front().second->get_type_name();
        });
        for (const auto& [command, option] : targets) {
            if (!setByTable.contains({command->get_name(), name})) {
                const std::string scope = sameRules ? "" : " (for " + command->get_name() + ")";
                settings.push_back({{command->get_name()}, name, reader.Inputs(*option, key, node, scope)});
            }
        }
    }
    return settings;
}

void AddConfigOption(CLI::App& app, const CommandContext& context)
{
    app.config_formatter(std::make_shared<TomlConfig>(app, context.err));
    // Only a file that --config names must exist; the default one may be missing.
    app.set_config("--config",
                   context.defaultConfigFile,
                   "Read options from this TOML file; the default one may be missing")
        ->type_name("FILE");
}

} // namespace quorvane::cli
