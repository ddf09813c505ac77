/*
 * Maps --format names to report writers and sends a finished report to standard output or to an
 * --output file. kFormats is the one table behind both the names --format accepts and the writer
 * lookup. ReportEntries flattens the collected rows into the entries the tabular formats share.
 * EmitOutput decides where the bytes go: straight to standard output, or built whole in memory and
 * handed to ReplaceFile.
 */
#include "cli/Report.h"

#include "check/ProbeSummary.h"
#include "cli/AtomicFile.h"
#include "cli/CommandContext.h"

#include <CLI/CLI.hpp>
#include <array>
#include <ostream>
#include <sstream>
#include <utility>

namespace quorvane::cli {

namespace {

// The order here is the order ReportFormatNames gives, "text" first.
constexpr std::array<std::pair<std::string_view, ReportWriter>, 5> kFormats{{
    {"text", WriteTextReport},
    {"json", WriteJsonReport},
    {"csv", WriteCsvReport},
    {"markdown", WriteMarkdownReport},
    {"junit", WriteJunitReport},
}};

} // namespace

std::vector<std::string> ReportFormatNames()
{
    std::vector<std::string> names;
    for (const auto& format : kFormats) {
        names.emplace_back(format.first);
    }
    return names;
}

ReportWriter ReportWriterFor(std::string_view format)
{
    for (const auto& [name, writer] : kFormats) {
        if (name == format) {
            return writer;
        }
    }
    return nullptr;
}

std::vector<ReportEntry> ReportEntries(const CheckReport& report)
{
    std::vector<ReportEntry> entries;
    // The list has links, the separator, then images; the separator's kind tells them apart.
    std::string_view list = "links";
    for (const CollectingSink::Row& row : report.rows) {
        // The separator switches the list to images and is then dropped by the check below.
        if (row.kind == RowKind::Separator) {
            list = "images";
        }
        const bool pageFailure = row.kind == RowKind::Failure;
        // Only Address and Failure rows become entries; every other kind is skipped.
        if (row.kind != RowKind::Address && !pageFailure) {
            continue;
        }
        ReportEntry entry;
        // The entry holds views into the report's address and rows, so it must not outlive them.
        entry.address = pageFailure ? report.address : std::string_view(row.text);
        entry.list = pageFailure ? "page" : list;
        entry.state = pageFailure ? "failure" : StateName(row.state);
        entry.failed = pageFailure || row.state == ProbeState::Broken;
        // A Blocked row is neither failed nor Alive, so it is skipped; Alive is neither, and a
        // page failure is failed only.
        entry.skipped = !entry.failed && row.state != ProbeState::Alive;
        // With no probe, status stays 0 and reason and finalAddress stay empty.
        if (row.probe) {
            entry.status = row.probe->status;
            entry.reason = row.probe->reason;
            entry.finalAddress = row.probe->finalAddress;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void AddReportOptions(CLI::App& command, ReportSettings& settings)
{
    command.add_option("--format", settings.format, "Output format")
        ->check(CLI::IsMember(ReportFormatNames()));
    command.add_option("--output", settings.output, "Write the report to FILE, replacing it whole")
        ->type_name("FILE");
}

bool EmitOutput(const ReportSettings& settings,
                const std::function<void(std::ostream&)>& write,
                CommandContext& context)
{
    if (settings.output.empty()) {
        write(context.out);
        context.out.flush();
        // The stream's state after the flush shows whether any write to standard output failed.
        if (!context.out) {
            context.err << "quorvane-cli: cannot write the report to standard output\n";
            return false;
        }
        return true;
    }
    // The whole report is made first, so that a file never holds half of one.
    std::ostringstream text;
    write(text);
    std::string error;
    // On failure ReplaceFile fills error, which is passed on in the message.
    if (!ReplaceFile(settings.output, text.str(), error)) {
        context.err << "quorvane-cli: cannot write " << settings.output << ": " << error << '\n';
        return false;
    }
    return true;
}

bool EmitReport(const ReportSettings& settings, const CheckReport& report, CommandContext& context)
{
    // The writer is called without a null check, so the format must be a known name, as the
    // --format check and its "text" default ensure.
    const ReportWriter writer = ReportWriterFor(settings.format);
    return EmitOutput(
        settings, [&](std::ostream& out) { writer(out, report); }, context);
}

} // namespace quorvane::cli
