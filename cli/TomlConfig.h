#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace quorvane::cli {

// Reads a TOML configuration file for CLI11: keys named after the long options, at the top (for
// every command that has the option) or in a table named after a command (which wins there).
// Every key and value is checked against the commands' own options and validators, and an error
// names the file, the line and the key. A file read without --config naming it was found in the
// working folder, perhaps in a repository someone else wrote: it is announced on `err` (unless
// --quiet is on the command line), and its `output` may only name a file inside that folder.
// Owned by the application it reads options for.
class TomlConfig : public CLI::Config
{
public:
    TomlConfig(CLI::App& app, std::ostream& err);

    // Writing a configuration back is not offered; this gives an empty text.
    std::string
    to_config(const CLI::App* app, bool defaults, bool descriptions, std::string prefix) const override;
    // The values of the file, one item per command and option; throws CLI::ConfigError, as CLI11
    // expects of a configuration reader, when the file is not valid.
    std::vector<CLI::ConfigItem> from_config(std::istream& input) const override;

private:
    CLI::App& m_app;
    std::ostream& m_err;
};

} // namespace quorvane::cli
