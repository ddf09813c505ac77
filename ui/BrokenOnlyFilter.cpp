/*
 * Keeps a list view's hidden rows in step with the results model. The constructor hooks row
 * insertion, data changes and resets so that each one reapplies the rule over the rows it touched,
 * and SetOn reapplies it over every row. Apply hides a row only when the filter is on and Shows
 * rejects the row.
 */
#include "ui/BrokenOnlyFilter.h"

#include "ui/ResultsListModel.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace quorvane::ui {

BrokenOnlyFilter::BrokenOnlyFilter(ResultsListModel& model, QTableView& view, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_view(view)
{
    // Only the new rows need a decision; rows already there keep their state.
    connect(&m_model, &ResultsListModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        Apply(first, last);
    });
    connect(&m_model,
            &ResultsListModel::dataChanged,
            this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                Apply(topLeft.row(), bottomRight.row());
            });
    // After a reset every row is new; on an empty model last is -1 and Apply does nothing.
    connect(&m_model, &ResultsListModel::modelReset, this, [this] { Apply(0, m_model.rowCount() - 1); });
}

void BrokenOnlyFilter::SetOn(bool on)
{
    m_on = on;
    Apply(0, m_model.rowCount() - 1);
}

bool BrokenOnlyFilter::Shows(int row) const
{
    if (m_model.KindOfRow(row) != RowKind::Address) {
        return true;
    }
    const ProbeState state = m_model.StateOfRow(row);
    return state == ProbeState::Broken || state == ProbeState::Blocked;
}

void BrokenOnlyFilter::Apply(int first, int last)
{
    // Clamps the range to the rows the model has now, so a negative or stale bound from a signal
    // is skipped.
    for (int row = std::max(first, 0); row <= last && row < m_model.rowCount(); ++row) {
        const bool hidden = m_on && !Shows(row);
        // Rows already in the wanted state are left alone, so no row is hidden or deselected
        // twice.
        if (m_view.isRowHidden(row) == hidden) {
            continue;
        }
        m_view.setRowHidden(row, hidden);
        // Deselects the whole row, so commands reading the selection do not see a row that is out
        // of sight.
        if (hidden && m_view.selectionModel()->isRowSelected(row, QModelIndex())) {
            m_view.selectionModel()->select(m_model.index(row, 0),
                                            QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        }
    }
}

} // namespace quorvane::ui
