#include "cli/CommonOptions.h"

#include "cli/OptionChecks.h"
#include "net/Trim.h"

#include <CLI/CLI.hpp>

namespace quorvane::cli {

void AddFormatOption(CLI::App& command, std::string& format)
{
    command.add_option("--format", format, "Output format")->check(CLI::IsMember({"text", "json"}));
}

void AddTimeoutOption(CLI::App& command, double& seconds)
{
    command.add_option("--timeout", seconds, "Seconds to wait for a connection or for data")
        ->check(PositiveSeconds());
}

void AddPageAddressArgument(CLI::App& command, std::string& address, const std::string& description)
{
    command.add_option("ADDRESS", address, description)->required()->check([](const std::string& value) {
        return TrimBlanks(value).empty() ? std::string("the address is empty") : std::string();
    });
}

RequestOptions RequestOptionsFor(double timeoutSeconds)
{
    RequestOptions options;
    if (timeoutSeconds > 0) {
        const std::chrono::milliseconds timeout(static_cast<long long>(timeoutSeconds * 1000));
        options.connectTimeout = timeout;
        options.idleTimeout = timeout;
        options.deadline = timeout;
    }
    return options;
}

} // namespace quorvane::cli
