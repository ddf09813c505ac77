#include "check/CheckJob.h"
#include "cli/Cli.h"
#include "cli/CommandContext.h"
#include "cli/StreamSink.h"

#include <CLI/CLI.hpp>
#include <chrono>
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
    options.timeout = std::chrono::milliseconds(static_cast<long long>(arguments.timeoutSeconds * 1000));
    StreamSink sink(context.errIsTerminal && !arguments.quiet ? &context.err : nullptr);
    const CheckOutcome outcome = RunCheck(arguments.address, sink, options, context.stop);
    sink.EndProgress();
    if (outcome.stopped) {
        return kExitInterrupted;
    }
    if (arguments.format == "json") {
        StreamSink::PrintJson(context.out, outcome.address, sink.Rows());
    } else {
        StreamSink::PrintText(context.out, sink.Rows());
    }
    return outcome.fetched && outcome.brokenCount == 0 ? 0 : 1;
}

} // namespace

void AddCheckCommand(CLI::App& app, CommandContext& context)
{
    auto arguments = std::make_shared<CheckArguments>();
    CLI::App* check =
        app.add_subcommand("check", "Check a page: list its links and images and mark the broken ones");
    check->add_option("--format", arguments->format, "Output format")->check(CLI::IsMember({"text", "json"}));
    check->add_option("--jobs", arguments->jobs, "Probes in flight at once; 1 probes in list order")
        ->check(CLI::Range(1, 256));
    check->add_option("--timeout", arguments->timeoutSeconds, "Seconds to wait for a connection or for data")
        ->check(CLI::PositiveNumber);
    check->add_flag("--quiet", arguments->quiet, "No progress line while probing");
    check->add_option("ADDRESS", arguments->address, "Address of the page to check")->required();
    check->callback([arguments, &context] { context.exitStatus = RunCheckCommand(*arguments, context); });
}

} // namespace quorvane::cli
