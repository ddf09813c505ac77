/*
 * Writes a check report as JSON. JsonRow turns one collected row into an ordered object.
 * WriteJsonReport frames the rows with the page address and hands each row to WriteJsonArray, so
 * the rows are streamed one at a time.
 */
#include "check/ListImage.h"
#include "check/ProbeSummary.h"
#include "cli/Json.h"
#include "cli/JsonRow.h"
#include "cli/Report.h"

#include <ostream>

namespace quorvane::cli {

nlohmann::ordered_json JsonRow(const CollectingSink::Row& row)
{
    nlohmann::ordered_json item{{"text", std::string(row.text)},
                                {"image", static_cast<int>(ImageOf(row.kind, row.state))},
                                {"kind", KindName(row.kind)}};
    // Only address rows carry a state; heading and other rows give just text, image and kind.
    if (row.kind == RowKind::Address) {
        item["state"] = StateName(row.state);
    }
    if (row.probe) {
        item["status"] = row.probe->status;
        // Error and finalAddress are left out when empty, so a reader must treat an absent key as
        // none.
        if (const std::string_view error = row.probe->Error(); !error.empty()) {
            item["error"] = std::string(error);
        }
        item["reason"] = std::string(row.probe->reason);
        if (!row.probe->finalAddress.empty()) {
            item["finalAddress"] = std::string(row.probe->finalAddress);
        }
    }
    return item;
}

// The whole list as one JSON object on one line, written row by row: a page may list millions.
void WriteJsonReport(std::ostream& out, const CheckReport& report)
{
    out << R"({"address":)" << JsonLine(JsonText(report.address)) << R"(,"rows":)";
    WriteJsonArray(out, report.rows, JsonRow);
    out << "}\n";
}

} // namespace quorvane::cli
