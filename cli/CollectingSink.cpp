/*
 * Keeps each row of a check with its final state and a compact probe summary, and redraws a
 * progress line as address rows are settled. AppendRow stores the row text in an arena and counts
 * address rows. SetRowState records the state and summary, whose texts are shared through a set,
 * and updates the counters that the line shows. EndProgress erases that line, so it belongs before
 * anything else is written to the same stream.
 */
#include "cli/CollectingSink.h"

#include "check/ProbeSummary.h"

#include <ostream>

namespace quorvane::cli {

std::string CollectingSink::RowProbe::ReasonLine() const
{
    std::string line(reason);
    if (!finalAddress.empty()) {
        line += " → ";
        line += finalAddress;
    }
    return line;
}

std::string_view CollectingSink::Kept(std::string text)
{
    // Elements of an unordered_set keep their addresses through rehashing, so the view stays valid
    // as long as the sink does; a duplicate text returns the copy already held.
    return *m_texts.insert(std::move(text)).first;
}

CollectingSink::CollectingSink(std::ostream* progress)
    : m_progress(progress)
{}

void CollectingSink::RemoveAllRows()
{
    m_rows.clear();
    // A fresh arena drops every row text at once, after the rows that viewed them are gone.
    m_rowTexts = TextArena();
    m_addressRows = 0;
}

void CollectingSink::AppendRow(const std::string& text, RowKind kind)
{
    m_rows.push_back({TextArena::TextAt(m_rowTexts.Store(text)), kind, ProbeState::Pending, std::nullopt});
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
    // With no response, the summary is the failure message itself.
    m_rows[row].probe = RowProbe{probe.status,
                                 probe.status == 0 && !probe.error.empty(),
                                 Kept(StatusSummary(probe)),
                                 Kept(std::string(RedirectTarget(m_rows[row].text, probe)))};
    if (m_rows[row].kind != RowKind::Address) {
        return;
    }
    if (state == ProbeState::Excluded) {
        // Left out by a filter: nothing to wait for.
        --m_addressRows;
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

} // namespace quorvane::cli
