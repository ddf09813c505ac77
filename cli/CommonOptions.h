#pragma once

#include "net/RequestOptions.h"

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
// The request options for a --timeout value (connect, idle and total limits); the defaults when it is 0,
// as when it was not given.
[[nodiscard]] RequestOptions RequestOptionsFor(double timeoutSeconds);

} // namespace quorvane::cli
