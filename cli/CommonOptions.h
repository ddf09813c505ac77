#pragma once

#include <chrono>
#include <string>

namespace CLI {
class App;
}

namespace quorvane::cli {

// Options that several subcommands take, declared once so that they read the same everywhere.

// --format text|json
void AddFormatOption(CLI::App& command, std::string& format);
// --timeout SECONDS (positive; fractions allowed)
void AddTimeoutOption(CLI::App& command, double& seconds);
// ADDRESS, the page to read: required, and a usage error when it is blank.
void AddPageAddressArgument(CLI::App& command, std::string& address, const std::string& description);
// The --timeout value as the core takes it; 0 when it was not given.
[[nodiscard]] std::chrono::milliseconds TimeoutOf(double seconds);

} // namespace quorvane::cli
