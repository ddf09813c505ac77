/*
 * Writes the results list as CSV, quoting a field only when it holds a comma, a quote or a line
 * break, and doubling each quote inside a quoted field.
 */
#include "check/ListCsv.h"

namespace quorvane {

void AppendCsvField(std::string& out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        out += c;
        // Example: say "hi" becomes "say ""hi""" once it is wrapped in quotes.
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

std::string ListToCsv(std::span<const ListRecord> rows)
{
    std::string csv = "address,kind,state,status,reason,final_address\r\n";
    for (const ListRecord& row : rows) {
        AppendCsvField(csv, row.text);
        csv += ',';
        csv += KindName(row.kind);
        csv += ',';
        // Marker rows leave the state field empty.
        if (row.kind == RowKind::Address) {
            csv += StateName(row.state);
        }
        csv += ',';
        // Status 0 leaves the field empty rather than writing "0".
        if (row.status != 0) {
            csv += std::to_string(row.status);
        }
        csv += ',';
        AppendCsvField(csv, row.reason);
        csv += ',';
        AppendCsvField(csv, row.finalAddress);
        csv += "\r\n";
    }
    return csv;
}

} // namespace quorvane
