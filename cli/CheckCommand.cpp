#include "check/RunCheck.h"
#include "cli/CheckSummary.h"
#include "cli/Cli.h"
#include "cli/CollectingSink.h"
#include "cli/CommandContext.h"
#include "cli/CommonOptions.h"
#include "cli/OptionChecks.h"
#include "cli/Report.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quorvane::cli {

namespace {

struct CheckArguments
{
    ReportSettings report;
    int jobs = 16;
    double timeoutSeconds = 0;
    bool quiet = false;
    bool checkFragments = false;
    std::string address;
    RequestArguments request;
    std::vector<std::string> include;
    std::vector<std::string> exclude;
};

// Checks a filter pattern as it is parsed, so that a bad one is a usage error.
std::string PatternError(const std::string& pattern)
{
    AddressFilter filter;
    return filter.Exclude(pattern) ? std::string() : filter.ErrorText();
}

int RunCheckCommand(const CheckArguments& arguments, CommandContext& context)
{
    CheckOptions options;
    options.jobs = arguments.jobs;
    options.checkFragments = arguments.checkFragments;
    options.request = RequestOptionsFor(arguments.timeoutSeconds);
    ApplyRequestArguments(arguments.request, options.request, options.probing, context.err);
    for (const std::string& pattern : arguments.include) {
        (void)options.filter.Include(pattern); // checked as parsed
    }
    for (const std::string& pattern : arguments.exclude) {
        (void)options.filter.Exclude(pattern);
    }
    const bool watched = context.errIsTerminal && !arguments.quiet;
    CollectingSink sink(watched ? &context.err : nullptr);
    const auto started = std::chrono::steady_clock::now();
    const CheckOutcome outcome = RunCheck(arguments.address, sink, options, context.stop);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    sink.EndProgress();
    if (outcome.stopped) {
        return kExitInterrupted;
    }
    const bool toTerminal = arguments.report.output.empty() && context.outIsTerminal;
    const CheckReport report{outcome.address, sink.Rows(), elapsed.count(), toTerminal && !context.noColour};
    const bool written = EmitReport(arguments.report, report, context);
    // The summary is for the person watching, after the report so that it stays in view.
    if (watched && outcome.fetched) {
        context.err << SummaryLine(TallyStates(sink.Rows()), elapsed.count(), !context.noColour) << '\n';
    }
    if (!written) {
        return kExitCannotWrite;
    }
    if (!outcome.fetched) {
        return kExitNotFetched;
    }
    return outcome.brokenCount == 0 ? kExitOk : kExitFailed;
}

} // namespace

void AddCheckCommand(CLI::App& app, CommandContext& context)
{
    auto arguments = std::make_shared<CheckArguments>();
    CLI::App* check =
        app.add_subcommand("check", "Check a page: list its links and images and mark the broken ones");
    AddReportOptions(*check, arguments->report);
    check->add_option("--jobs", arguments->jobs, "Probes in flight at once; 1 probes in list order")
        ->check(WholeNumber(1, 256));
    AddTimeoutOption(*check, arguments->timeoutSeconds);
    check->add_flag("--quiet", arguments->quiet, "No progress line or summary");
    AddRequestOptions(*check, arguments->request);
    check->add_option("--include", arguments->include, "Request only addresses that this RE2 pattern matches")
        ->allow_extra_args(false)
        ->check(PatternError);
    check
        ->add_option(
            "--exclude", arguments->exclude, "Do not request addresses that this RE2 pattern matches")
        ->allow_extra_args(false)
        ->check(PatternError);
    check->add_flag("--check-fragments",
                    arguments->checkFragments,
                    "Mark an address as broken when its #fragment names no element of its HTML page");
    AddPageAddressArgument(*check, arguments->address, "Address of the page to check");
    check->callback([arguments, &context] { context.exitStatus = RunCheckCommand(*arguments, context); });
}

} // namespace quorvane::cli
