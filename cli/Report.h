#pragma once

#include "cli/CollectingSink.h"

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace quorvane::cli {

struct CommandContext;

// One finished check, as every report format reads it.
struct CheckReport
{
    // The page that was checked, as normalised from what the user typed.
    std::string_view address;
    std::span<const CollectingSink::Row> rows;
    // Wall time of the whole check.
    double seconds = 0;
    // Whether the states may be coloured (only the text format does).
    bool colour = false;
};

// Writes one check in one format. Every format is one of these, each in its own Report*.cpp.
using ReportWriter = void (*)(std::ostream& out, const CheckReport& report);

void WriteTextReport(std::ostream& out, const CheckReport& report);
void WriteJsonReport(std::ostream& out, const CheckReport& report);
void WriteCsvReport(std::ostream& out, const CheckReport& report);
void WriteMarkdownReport(std::ostream& out, const CheckReport& report);
void WriteJunitReport(std::ostream& out, const CheckReport& report);

// Text fit for an XML attribute value or element content, as the JUnit report writes it.
[[nodiscard]] std::string XmlText(std::string_view text);
// A CSV field, quoted only when it must be: when it holds a comma, a quote or a line break.
void WriteCsvField(std::ostream& out, std::string_view field);
// A Markdown table cell (a blank, the escaped text, " |"), as the Markdown report writes it.
void WriteMarkdownCell(std::ostream& out, std::string_view text);

// The names --format takes, "text" first.
[[nodiscard]] std::vector<std::string> ReportFormatNames();
// The writer of a format name; null for an unknown one.
[[nodiscard]] ReportWriter ReportWriterFor(std::string_view format);

// One address of the report in the shape the tabular formats share: an address row, or the page
// itself when it could not be fetched.
struct ReportEntry
{
    std::string_view address;
    // "links" or "images" for an address row; "page" for the page that could not be fetched.
    std::string_view list;
    // "ok", "broken", "blocked", … or "failure" for the page.
    std::string_view state;
    bool failed = false;
    // Listed but not judged broken or alive: blocked, excluded, or never probed.
    bool skipped = false;
    unsigned status = 0;
    std::string_view reason;
    std::string_view finalAddress;
};

// The entries of a report, in list order.
[[nodiscard]] std::vector<ReportEntry> ReportEntries(const CheckReport& report);

// How `check` reports: --format and --output.
struct ReportSettings
{
    std::string format = "text";
    // Empty: standard output.
    std::string output;
};

// Declares --format (every report format) and --output FILE on a command.
void AddReportOptions(CLI::App& command, ReportSettings& settings);

// Writes what `write` writes where the settings say: standard output, or the --output file,
// replaced whole or left as it was; false, with a message on context.err, when it could not be.
[[nodiscard]] bool EmitOutput(const ReportSettings& settings,
                              const std::function<void(std::ostream&)>& write,
                              CommandContext& context);
// Writes the report where the settings say, as EmitOutput does.
[[nodiscard]] bool
EmitReport(const ReportSettings& settings, const CheckReport& report, CommandContext& context);

} // namespace quorvane::cli
