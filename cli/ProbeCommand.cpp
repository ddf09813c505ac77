#include "cli/Cli.h"
#include "cli/CommandContext.h"
#include "cli/CommonOptions.h"
#include "cli/Json.h"
#include "http/IsLinkAlive.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quorvane::cli {

namespace {

struct ProbeArguments
{
    std::string format = "text";
    double timeoutSeconds = 0;
    std::vector<std::string> addresses;
};

int RunProbe(const ProbeArguments& arguments, CommandContext& context)
{
    ProbeOptions options;
    options.request = RequestOptionsFor(arguments.timeoutSeconds);
    options.request.bypassCaches = true;
    options.stopToken = context.stop;
    bool allAlive = true;
    for (const std::string& address : arguments.addresses) {
        const ProbeResult result = ProbeLink(address, options);
        if (context.stop.stop_requested()) {
            // A probe cut short proves nothing about its address: it is not printed.
            return kExitInterrupted;
        }
        allAlive = allAlive && result.alive;
        if (arguments.format == "json") {
            nlohmann::ordered_json line{
                {"address", address}, {"alive", result.alive}, {"status", result.status}};
            if (!result.error.empty()) {
                line["error"] = result.error;
            }
            context.out << JsonLine(line) << '\n';
        } else {
            const char* word = result.alive                         ? "alive "
                               : result.verdict == Verdict::Blocked ? "blocked "
                                                                    : "broken ";
            context.out << word << result.status << ' ' << address;
            if (!result.error.empty()) {
                context.out << " (" << result.error << ')';
            }
            context.out << '\n';
        }
        context.out.flush();
    }
    return allAlive ? 0 : 1;
}

} // namespace

void AddProbeCommand(CLI::App& app, CommandContext& context)
{
    auto arguments = std::make_shared<ProbeArguments>();
    CLI::App* probe =
        app.add_subcommand("probe", "Tell whether each address is alive (final status below 400)");
    AddFormatOption(*probe, arguments->format);
    AddTimeoutOption(*probe, arguments->timeoutSeconds);
    probe->add_option("ADDRESS", arguments->addresses, "Addresses to probe")->required();
    probe->callback([arguments, &context] { context.exitStatus = RunProbe(*arguments, context); });
}

} // namespace quorvane::cli
