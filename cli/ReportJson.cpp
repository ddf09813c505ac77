#include "check/ListImage.h"
#include "check/ProbeSummary.h"
#include "cli/Json.h"
#include "cli/JsonRow.h"
#include "cli/Report.h"

#include <ostream>

namespace quorvane::cli {

nlohmann::ordered_json JsonRow(const CollectingSink::Row& row)
{
    nlohmann::ordered_json item{{"text", row.text},
                                {"image", static_cast<int>(ImageOf(row.kind, row.state))},
                                {"kind", KindName(row.kind)}};
    if (row.kind == RowKind::Address) {
        item["state"] = StateName(row.state);
    }
    if (row.probe) {
        item["status"] = row.probe->status;
        if (!row.probe->error.empty()) {
            item["error"] = row.probe->error;
        }
        item["reason"] = StatusSummary(*row.probe);
        if (const std::string_view target = RedirectTarget(row.text, *row.probe); !target.empty()) {
            item["finalAddress"] = target;
        }
    }
    return item;
}

// The whole list as one JSON object on one line.
void WriteJsonReport(std::ostream& out, const CheckReport& report)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CollectingSink::Row& row : report.rows) {
        list.push_back(JsonRow(row));
    }
    out << JsonLine(nlohmann::ordered_json{{"address", report.address}, {"rows", std::move(list)}}) << '\n';
}

} // namespace quorvane::cli
