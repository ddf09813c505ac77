/*
 * Defines the "check" subcommand. AddCheckCommand binds each option to a CheckArguments that CLI11
 * fills while parsing, and its callback runs RunCheckCommand once parsing succeeds.
 * RunCheckCommand turns ADDRESS, --base and --site-root into one page, builds CheckOptions from
 * the rest, and then either hands everything to the crawl command for --recurse or checks the
 * single page into a CollectingSink. It writes the report, prints a summary for a person watching,
 * and turns the outcome into an exit status. Usage errors are thrown as CLI::ValidationError so
 * that CLI11 reports them.
 */
#include "check/RunCheck.h"
#include "cli/CheckSummary.h"
#include "cli/Cli.h"
#include "cli/CollectingSink.h"
#include "cli/CommandContext.h"
#include "cli/CommonOptions.h"
#include "cli/CrawlCommand.h"
#include "cli/OptionChecks.h"
#include "cli/PageArgument.h"
#include "cli/Report.h"
#include "net/Trim.h"
#include "reader/LocalFiles.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <istream>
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
    std::string base;
    std::string siteRoot;
    // Starts at kMaxListedAddresses and is replaced only when the max-links option is given.
    std::size_t maxLinks = kMaxListedAddresses;
    CrawlArguments crawl;
};

// Reads the page that "check -" takes from standard input; false when it is larger than a local
// page may be.
bool ReadStandardInput(std::istream* in, std::string& page)
{
    // Cleared first, so a refused or missing stream never leaves earlier text behind; a null
    // stream counts as an empty page that was read.
    page.clear();
    if (in == nullptr) {
        return true;
    }
    char buffer[64 * 1024];
    // The last read comes up short and fails, but gcount still holds its bytes, so the tail is
    // appended; the loop stops once a read yields nothing.
    while (in->read(buffer, sizeof buffer) || in->gcount() > 0) {
        // Checked before appending, so the page never grows past kMaxLocalPage: input of exactly
        // that size is accepted, and one byte more is refused.
        if (page.size() + static_cast<std::size_t>(in->gcount()) > kMaxLocalPage) {
            return false;
        }
        page.append(buffer, static_cast<std::size_t>(in->gcount()));
    }
    return true;
}

// What ADDRESS, --base and --site-root name together; a usage error when they do not fit.
PageArgument PageToCheck(const CheckArguments& arguments)
{
    const bool fromInput = arguments.address == "-";
    if (fromInput && arguments.base.empty()) {
        throw CLI::ValidationError("check -: a page read from standard input needs --base ADDRESS, "
                                   "the address its links resolve against");
    }
    if (!fromInput && !arguments.base.empty()) {
        throw CLI::ValidationError("--base is for a page read from standard input ('check -')");
    }
    // With '-' the --base address stands in as the page argument, so links resolve against it
    // while the text comes from standard input.
    PageArgument page = ReadPageArgument(fromInput ? arguments.base : arguments.address);
    if (!page.error.empty()) {
        throw CLI::ValidationError(page.error);
    }
    if (!arguments.siteRoot.empty()) {
        if (!page.local) {
            throw CLI::ValidationError("--site-root is for a page of a local site");
        }
        page.localRoot = FolderAddressOf(arguments.siteRoot);
    }
    return page;
}

// Checks a filter pattern as it is parsed, so that a bad one is a usage error.
std::string PatternError(const std::string& pattern)
{
    AddressFilter filter;
    // A scratch filter tries the pattern without touching any real options; --include patterns are
    // checked through Exclude as well.
    return filter.Exclude(pattern) ? std::string() : filter.ErrorText();
}

int RunCheckCommand(const CheckArguments& arguments, CommandContext& context)
{
    const PageArgument page = PageToCheck(arguments);
    // Checked after PageToCheck, so an error in the page arguments is reported first.
    if (arguments.crawl.recurse && (page.local || arguments.address == "-")) {
        throw CLI::ValidationError("--recurse crawls a site over http or https, not a local page");
    }
    CheckOptions options;
    options.readsLocalFiles = page.local;
    options.localRoot = page.localRoot;
    if (arguments.address == "-") {
        std::string text;
        if (!ReadStandardInput(context.in, text)) {
            context.err << "quorvane-cli: the page on standard input is larger than " << (kMaxLocalPage >> 20)
                        << " MB\n";
            return kExitNotFetched;
        }
        options.givenPage = std::move(text);
    }
    options.jobs = arguments.jobs;
    options.maxAddresses = arguments.maxLinks;
    options.checkFragments = arguments.checkFragments;
    options.request = RequestOptionsFor(arguments.timeoutSeconds);
    ApplyRequestArguments(arguments.request, options.request, options.probing, context.err);
    for (const std::string& pattern : arguments.include) {
        (void)options.filter.Include(pattern); // checked as parsed
    }
    for (const std::string& pattern : arguments.exclude) {
        (void)options.filter.Exclude(pattern);
    }
    if (arguments.crawl.recurse) {
        // The crawl command builds its own report and exit status from the options prepared above.
        return RunCrawlCommand(
            arguments.crawl, page.address, options, arguments.report, arguments.quiet, context);
    }
    // The progress line and summary appear only when standard error is a terminal and --quiet is
    // off.
    const bool watched = context.errIsTerminal && !arguments.quiet;
    CollectingSink sink(watched ? &context.err : nullptr);
    const auto started = std::chrono::steady_clock::now();
    const CheckOutcome outcome = RunCheck(page.address, sink, options, context.stop);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    sink.EndProgress();
    // An interrupted check writes no report and no summary.
    if (outcome.stopped) {
        return kExitInterrupted;
    }
    // Colour is used only when the report goes to a terminal on standard output and colour is not
    // turned off.
    const bool toTerminal = arguments.report.output.empty() && context.outIsTerminal;
    const CheckReport report{outcome.address, sink.Rows(), elapsed.count(), toTerminal && !context.noColour};
    const bool written = EmitReport(arguments.report, report, context);
    // The summary is for the person watching, after the report so that it stays in view.
    if (watched && outcome.fetched) {
        context.err << SummaryLine(TallyStates(sink.Rows()), elapsed.count(), !context.noColour) << '\n';
    }
    // The order of these checks gives the exit status its priority: a report that could not be
    // written beats an unfetched page, which beats broken links. For example, a failed fetch whose
    // report also failed to write returns kExitCannotWrite.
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
    // Shared so that the arguments outlive this function: the options bind to its members, and the
    // callback keeps its own copy of the pointer.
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
    AddMaxLinksOption(*check, arguments->maxLinks);
    check->add_flag("--check-fragments",
                    arguments->checkFragments,
                    "Mark an address as broken when its #fragment names no element of its HTML page");
    check
        ->add_option("--base",
                     arguments->base,
                     "With ADDRESS '-': the address the page read from standard input comes from, "
                     "which its links resolve against")
        ->check([](const std::string& value) {
            // A --base made only of blanks is refused during parsing rather than failing later as
            // an address.
            return TrimBlanks(value).empty() ? std::string("the address is empty") : std::string();
        });
    check
        ->add_option("--site-root",
                     arguments->siteRoot,
                     "For a local page: the site's folder, where links that begin with '/' lead "
                     "(default: the page's folder)")
        ->check(CLI::ExistingDirectory);
    AddCrawlOptions(*check, arguments->crawl);
    AddPageAddressArgument(*check,
                           arguments->address,
                           "The page to check: an http or https address, a file: address or a path to a "
                           "local page or folder, or '-' for a page on standard input");
    // The context is captured by reference, so it must outlive parsing of the app.
    check->callback([arguments, &context] { context.exitStatus = RunCheckCommand(*arguments, context); });
}

} // namespace quorvane::cli
