#include "check/ProbeSummary.h"
#include "cli/CheckSummary.h"
#include "cli/Report.h"
#include "net/ControlCharacters.h"

#include <ostream>

namespace quorvane::cli {

// Each row on a line: its state (or kind), a tab, its text, and for a probed row a tab and why.
void WriteTextReport(std::ostream& out, const CheckReport& report)
{
    for (const CollectingSink::Row& row : report.rows) {
        switch (row.kind) {
        case RowKind::Address:
            out << Painted(StateName(row.state), row.state, report.colour);
            break;
        case RowKind::Separator:
            break;
        default:
            out << KindName(row.kind);
        }
        // Nothing printed may act on a terminal: a hostile page chooses its addresses.
        out << '\t' << PercentEncodeControls(row.text);
        if (row.probe) {
            out << '\t' << EscapeControls(row.probe->ReasonLine());
        }
        out << '\n';
    }
}

} // namespace quorvane::cli
