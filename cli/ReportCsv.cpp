/*
 * Writes a check report as CSV, one record per address. Addresses have their control characters
 * percent-encoded and reasons have theirs escaped. WriteCsvField then quotes a field only when it
 * holds a comma, quote or line break.
 */
#include "cli/Report.h"
#include "net/ControlCharacters.h"

#include <ostream>

namespace quorvane::cli {

void WriteCsvField(std::ostream& out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out << field;
        return;
    }
    out << '"';
    for (const char c : field) {
        out << c;
        // Inside quotes a quote is doubled, so a"b is written as "a""b".
        if (c == '"') {
            out << '"';
        }
    }
    out << '"';
}

// A header and one record per address, with CRLF line ends, as spreadsheets expect.
void WriteCsvReport(std::ostream& out, const CheckReport& report)
{
    out << "address,list,state,status,reason,final_address\r\n";
    for (const ReportEntry& entry : ReportEntries(report)) {
        WriteCsvField(out, PercentEncodeControls(entry.address));
        // List, state and status are written without WriteCsvField, so they are never quoted.
        out << ',' << entry.list << ',' << entry.state << ',' << entry.status << ',';
        WriteCsvField(out, EscapeControls(entry.reason));
        out << ',';
        WriteCsvField(out, PercentEncodeControls(entry.finalAddress));
        out << "\r\n";
    }
}

} // namespace quorvane::cli
