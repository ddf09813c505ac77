#include "cli/Report.h"
#include "net/ControlCharacters.h"

#include <ostream>

namespace quorvane::cli {

namespace {

// A field quoted only when it must be: when it holds a comma, a quote or a line break.
void WriteField(std::ostream& out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out << field;
        return;
    }
    out << '"';
    for (const char c : field) {
        out << c;
        if (c == '"') {
            out << '"';
        }
    }
    out << '"';
}

} // namespace

// A header and one record per address, with CRLF line ends, as spreadsheets expect.
void WriteCsvReport(std::ostream& out, const CheckReport& report)
{
    out << "address,list,state,status,reason,final_address\r\n";
    for (const ReportEntry& entry : ReportEntries(report)) {
        WriteField(out, PercentEncodeControls(entry.address));
        out << ',' << entry.list << ',' << entry.state << ',' << entry.status << ',';
        WriteField(out, EscapeControls(entry.reason));
        out << ',';
        WriteField(out, PercentEncodeControls(entry.finalAddress));
        out << "\r\n";
    }
}

} // namespace quorvane::cli
