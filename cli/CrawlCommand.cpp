/*
 * Adds the --recurse crawl options to the check command and runs a crawl of a site from its start
 * address. RunCrawlCommand first refuses settings the crawl cannot honour, then maps the check's
 * and the crawl's arguments onto CrawlOptions. It runs CrawlSite with a progress line on the error
 * stream, redrawn at a limited rate, and writes the report with the writer that the format
 * selects. Its exit status ranks a stop first, then a failed write, an unfetched start page, and
 * last broken addresses.
 */
#include "cli/CrawlCommand.h"

#include "check/SiteCrawl.h"
#include "cli/Cli.h"
#include "cli/CommandContext.h"
#include "cli/CrawlReport.h"
#include "cli/OptionChecks.h"
#include "reader/NormaliseAddress.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <ostream>

namespace quorvane::cli {

namespace {

using Clock = std::chrono::steady_clock;

// The progress line is redrawn at most this often, so that a fast crawl spends nothing on it.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

using CrawlWriter = void (*)(std::ostream& out, const CrawlReport& report);

CrawlWriter CrawlWriterFor(std::string_view format)
{
    // Null for an unknown format lets the caller report a usage error instead of writing nothing.
    if (format == "text") {
        return WriteCrawlTextReport;
    }
    if (format == "json") {
        return WriteCrawlJsonReport;
    }
    if (format == "csv") {
        return WriteCrawlCsvReport;
    }
    if (format == "markdown") {
        return WriteCrawlMarkdownReport;
    }
    if (format == "junit") {
        return WriteCrawlJunitReport;
    }
    return nullptr;
}

// Shows how far the crawl has come on one terminal line, redrawn in place.
class ProgressLine
{
public:
    explicit ProgressLine(std::ostream* out)
        : m_out(out)
    {}

    void Show(const CrawlProgress& progress)
    {
        const auto now = Clock::now();
        // A default time_point is the clock's epoch, so the first call draws at once; later ones
        // wait until kProgressInterval has passed.
        if (m_out == nullptr || now < m_next) {
            return;
        }
        m_next = now + kProgressInterval;
        *m_out << "\rpages read " << progress.pagesRead << ", queue " << progress.queued << ", requested "
               << progress.requested << ", broken " << progress.broken << "\x1b[K" << std::flush;
        m_shown = true;
    }
    void End()
    {
        // Clears only what was drawn, so a run that showed nothing leaves the stream untouched.
        if (m_shown) {
            *m_out << "\r\x1b[K" << std::flush;
            m_shown = false;
        }
    }

private:
    std::ostream* m_out;
    Clock::time_point m_next;
    bool m_shown = false;
};

} // namespace

void AddCrawlOptions(CLI::App& check, CrawlArguments& arguments)
{
    CLI::Option* recurse = check.add_flag(
        "--recurse", arguments.recurse, "Crawl the site: check every page in scope that links lead to");
    check.add_option("--depth", arguments.depth, "With --recurse: read pages at most N links from the start")
        ->check(WholeNumber(0, 1'000'000))
        ->needs(recurse);
    check
        .add_option(
            "--max-pages", arguments.maxPages, "With --recurse: read at most N pages (default 100000)")
        ->check(WholeNumber(1, 100'000'000))
        ->needs(recurse);
    check
        .add_option("--max-addresses",
                    arguments.maxAddresses,
                    "With --recurse: keep at most N distinct addresses; links to others are left out "
                    "(default 1000000)")
        ->check(WholeNumber(1, 1'000'000'000))
        ->needs(recurse);
    check
        .add_option("--scope",
                    arguments.scope,
                    "With --recurse: read the pages whose address begins with PREFIX (repeatable; "
                    "default: the start address's folder)")
        ->type_name("PREFIX")
        ->allow_extra_args(false)
        ->needs(recurse);
    check
        .add_flag(
            "--ignore-robots", arguments.ignoreRobots, "With --recurse: read pages that robots.txt disallows")
        ->needs(recurse);
}

int RunCrawlCommand(const CrawlArguments& arguments,
                    const std::string& address,
                    const CheckOptions& check,
                    const ReportSettings& settings,
                    bool quiet,
                    CommandContext& context)
{
    const CrawlWriter writer = CrawlWriterFor(settings.format);
    if (writer == nullptr) {
        context.err << "quorvane-cli: --recurse has no report format " << settings.format
                    << "\nRun 'quorvane-cli --help' for usage.\n";
        return kExitUsage;
    }
    if (check.checkFragments) {
        context.err << "quorvane-cli: --check-fragments checks one page; --recurse does not take it\n"
                    << "Run 'quorvane-cli --help' for usage.\n";
        return kExitUsage;
    }
    CrawlOptions options;
    options.jobs = check.jobs;
    options.request = check.request;
    options.probing = check.probing;
    options.filter = check.filter;
    if (!arguments.scope.empty()) {
        std::vector<std::string> prefixes;
        for (const std::string& prefix : arguments.scope) {
            // Each prefix passes through NormaliseAddress first; without --scope the options keep
            // their default scope.
            prefixes.push_back(NormaliseAddress(prefix));
        }
        options.scope = CrawlScope::Prefixes(std::move(prefixes));
    }
    // Only a depth of 0 or more sets maxDepth; a negative one leaves its default in place.
    if (arguments.depth >= 0) {
        options.maxDepth = static_cast<std::size_t>(arguments.depth);
    }
    options.maxPages = static_cast<std::size_t>(arguments.maxPages);
    options.maxAddresses = static_cast<std::size_t>(arguments.maxAddresses);
    options.obeyRobots = !arguments.ignoreRobots;

    // Progress and the summary need a person watching the error stream, and quiet silences both.
    const bool watched = context.errIsTerminal && !quiet;
    ProgressLine progress(watched ? &context.err : nullptr);
    const auto started = Clock::now();
    const CrawlOutcome outcome = CrawlSite(
        address, options, context.stop, [&progress](const CrawlProgress& now) { progress.Show(now); });
    const std::chrono::duration<double> elapsed = Clock::now() - started;
    progress.End();
    // A stopped crawl writes no report; its exit status is all it leaves.
    if (outcome.stopped) {
        return kExitInterrupted;
    }
    // Colour only when the report goes to a terminal on standard output and NO_COLOR is unset; a
    // file named by --output is never coloured.
    const bool toTerminal = settings.output.empty() && context.outIsTerminal;
    const CrawlReport report{
        outcome, elapsed.count(), toTerminal && !context.noColour, options.maxPages, options.maxAddresses};
    const bool written = EmitOutput(
        settings, [&](std::ostream& out) { writer(out, report); }, context);
    // The text report ends with the summary; the others leave it to the person watching.
    if (watched && outcome.fetched && (settings.format != "text" || !settings.output.empty())) {
        // err is a terminal here, so only NO_COLOR turns the summary's colour off.
        context.err
            << CrawlSummaryLine(CrawlReport{
                   outcome, elapsed.count(), !context.noColour, options.maxPages, options.maxAddresses})
            << '\n';
    }
    // A failed write outranks what the crawl found, since the report never reached its reader.
    if (!written) {
        return kExitCannotWrite;
    }
    if (!outcome.fetched) {
        return kExitNotFetched;
    }
    return outcome.brokenCount == 0 ? kExitOk : kExitFailed;
}

} // namespace quorvane::cli
