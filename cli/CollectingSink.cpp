#include "cli/CollectingSink.h"

#include "check/ProbeSummary.h"
#include "cli/Json.h"

#include <ostream>

namespace quorvane::cli {

namespace {

// The first word of a row in the text output: an address row's state, else the kind of row; the
// separator has none.
std::string_view WordOf(const CollectingSink::Row& row)
{
    switch (row.kind) {
    case RowKind::Address:
        return StateName(row.state);
    case RowKind::Separator:
        return "";
    default:
        return KindName(row.kind);
    }
}

} // namespace

CollectingSink::CollectingSink(std::ostream* progress)
    : m_progress(progress)
{}

void CollectingSink::RemoveAllRows()
{
    m_rows.clear();
    m_addressRows = 0;
}

void CollectingSink::AppendRow(const std::string& text, RowKind kind)
{
    m_rows.push_back({text, kind, ProbeState::Pending, std::nullopt});
    if (kind == RowKind::Address) {
        ++m_addressRows;
    }
}

void CollectingSink::SetRowState(std::size_t row, ProbeState state, const ProbeResult& probe)
{
    if (row >= m_rows.size()) {
        return;
    }
    m_rows[row].state = state;
    m_rows[row].probe = probe;
    if (m_rows[row].kind != RowKind::Address) {
        return;
    }
    ++m_probed;
    if (state == ProbeState::Broken) {
        ++m_broken;
    } else if (state == ProbeState::Blocked) {
        ++m_blocked;
    }
    if (m_progress != nullptr) {
        *m_progress << "\rprobed " << m_probed << " of " << m_addressRows << ", " << m_broken << " broken";
        if (m_blocked != 0) {
            *m_progress << ", " << m_blocked << " blocked";
        }
        *m_progress << "\x1b[K" << std::flush;
        m_progressShown = true;
    }
}

void CollectingSink::EndProgress()
{
    if (m_progressShown) {
        *m_progress << "\r\x1b[K" << std::flush;
        m_progressShown = false;
    }
}

void CollectingSink::PrintText(std::ostream& out, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        out << WordOf(row) << '\t' << row.text;
        if (row.probe) {
            out << '\t' << ReasonLine(row.text, *row.probe);
        }
        out << '\n';
    }
}

void CollectingSink::PrintJson(std::ostream& out, const std::string& address, const std::vector<Row>& rows)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Row& row : rows) {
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
        list.push_back(std::move(item));
    }
    out << JsonLine(nlohmann::ordered_json{{"address", address}, {"rows", std::move(list)}}) << '\n';
}

} // namespace quorvane::cli
