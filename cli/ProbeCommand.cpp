/*
 * Adds the probe subcommand, which checks each given address with a ProbeEngine and prints one
 * line per address, in text or JSON. Addresses come from the arguments, with "-" replaced by the
 * lines of standard input. The engine runs up to --jobs probes at once and may report results out
 * of order; RunProbe holds them back and prints in argument order. The exit status is 0 when every
 * printed result is alive, 1 otherwise, and kExitInterrupted after a stop request.
 */
#include "cli/Cli.h"
#include "cli/CommandContext.h"
#include "cli/CommonOptions.h"
#include "cli/Json.h"
#include "cli/OptionChecks.h"
#include "http/ProbeEngine.h"
#include "net/ControlCharacters.h"
#include "net/Trim.h"

#include <CLI/CLI.hpp>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvane::cli {

namespace {

struct ProbeArguments
{
    std::string format = "text";
    double timeoutSeconds = 0;
    // Limited to 1 through 256 by the --jobs check.
    int jobs = 1;
    RequestArguments request;
    std::vector<std::string> addresses;
};

// The addresses to probe: the arguments, with "-" standing for the lines of standard input
// (blank lines skipped).
std::vector<std::string> AddressesToProbe(const std::vector<std::string>& arguments, std::istream* in)
{
    std::vector<std::string> addresses;
    for (const std::string& argument : arguments) {
        if (argument != "-") {
            addresses.push_back(argument);
            continue;
        }
        std::string line;
        // With no input stream, "-" adds nothing; a second "-" reads a stream already at its end,
        // so it adds nothing either.
        while (in != nullptr && std::getline(*in, line)) {
            if (const std::string_view address = TrimBlanks(line); !address.empty()) {
                addresses.emplace_back(address);
            }
        }
    }
    return addresses;
}

void PrintResult(const std::string& address,
                 const ProbeResult& result,
                 const std::string& format,
                 std::ostream& out)
{
    if (format == "json") {
        // The keys are address, alive and status in that order; "error" is added only when there
        // is one.
        nlohmann::ordered_json line{{"address", address}, {"alive", result.alive}, {"status", result.status}};
        if (!result.error.empty()) {
            line["error"] = result.error;
        }
        out << JsonLine(line) << '\n';
    } else {
        // Any result that is neither alive nor Blocked reads as broken; each word carries its
        // trailing blank before the status.
        const char* word = result.alive                         ? "alive "
                           : result.verdict == Verdict::Blocked ? "blocked "
                                                                : "broken ";
        out << word << result.status << ' ' << PercentEncodeControls(address);
        if (!result.error.empty()) {
            out << " (" << EscapeControls(result.error) << ')';
        }
        out << '\n';
    }
    // Each line is flushed so that it shows as soon as its turn comes, not when the run ends.
    out.flush();
}

int RunProbe(const ProbeArguments& arguments, CommandContext& context)
{
    ProbeOptions options;
    options.request = RequestOptionsFor(arguments.timeoutSeconds);
    // Set before ApplyRequestArguments applies the user's request options to the same request.
    options.request.bypassCaches = true;
    ApplyRequestArguments(arguments.request, options.request, options.policy, context.err);
    options.jobs = arguments.jobs;
    options.stopToken = context.stop;
    const std::vector<std::string> addresses = AddressesToProbe(arguments.addresses, context.in);
    // Results may end in any order; each is printed once all before it have been.
    std::vector<std::optional<ProbeResult>> results(addresses.size());
    std::size_t printed = 0;
    bool allAlive = true;
    ProbeEngine(options).Run(addresses, [&](std::size_t index, const ProbeResult& result) {
        results[index] = result;
        // With three addresses, if result 2 arrives first it is only stored. When 0 arrives, 0
        // prints and the loop stops at the empty slot 1. When 1 arrives, 1 and then 2 print.
        for (; printed < results.size() && results[printed]; ++printed) {
            PrintResult(addresses[printed], *results[printed], arguments.format, context.out);
            // Counts only printed results, so a result stuck behind an unfinished probe never
            // affects the status.
            allAlive = allAlive && results[printed]->alive;
            // The printed result is freed; printed alone then marks how far output has reached.
            results[printed].reset();
        }
    });
    if (context.stop.stop_requested()) {
        // A probe cut short proves nothing about its address: it is not printed.
        return kExitInterrupted;
    }
    // With no addresses at all, nothing fails and the status is 0.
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
    probe->add_option("--jobs", arguments->jobs, "Probes in flight at once; output stays in argument order")
        ->check(WholeNumber(1, 256));
    AddRequestOptions(*probe, arguments->request);
    // At least one ADDRESS is required, though "-" alone may read none.
    probe->add_option("ADDRESS", arguments->addresses, "Addresses to probe; - reads them from standard input")
        ->required();
    probe->callback([arguments, &context] { context.exitStatus = RunProbe(*arguments, context); });
}

} // namespace quorvane::cli
