#include "check/RunCheck.h"
#include "cli/Cli.h"
#include "cli/CollectingSink.h"
#include "cli/CommandContext.h"
#include "cli/CommonOptions.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>

namespace quorvane::cli {

namespace {

struct CheckArguments
{
    std::string format = "text";
    int jobs = 16;
    double timeoutSeconds = 0;
    bool quiet = false;
    std::string address;
};

int RunCheckCommand(const CheckArguments& arguments, CommandContext& context)
{
    CheckOptions options;
    options.jobs = arguments.jobs;
    options.request = RequestOptionsFor(arguments.timeoutSeconds);
    CollectingSink sink(context.errIsTerminal && !arguments.quiet ? &context.err : nullptr);
    const CheckOutcome outcome = RunCheck(arguments.address, sink, options, context.stop);
    sink.EndProgress();
    if (outcome.stopped) {
        return kExitInterrupted;
    }
    if (arguments.format == "json") {
        CollectingSink::PrintJson(context.out, outcome.address, sink.Rows());
    } else {
        CollectingSink::PrintText(context.out, sink.Rows());
    }
    return outcome.fetched && outcome.brokenCount == 0 ? 0 : 1;
}

} // namespace

void AddCheckCommand(CLI::App& app, CommandContext& context)
{
    auto arguments = std::make_shared<CheckArguments>();
    CLI::App* check =
        app.add_subcommand("check", "Check a page: list its links and images and mark the broken ones");
    AddFormatOption(*check, arguments->format);
    check->add_option("--jobs", arguments->jobs, "Probes in flight at once; 1 probes in list order")
        ->check(CLI::Range(1, 256));
    AddTimeoutOption(*check, arguments->timeoutSeconds);
    check->add_flag("--quiet", arguments->quiet, "No progress line while probing");
    AddPageAddressArgument(*check, arguments->address, "Address of the page to check");
    check->callback([arguments, &context] { context.exitStatus = RunCheckCommand(*arguments, context); });
}

} // namespace quorvane::cli
