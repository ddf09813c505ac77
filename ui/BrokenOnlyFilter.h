#pragma once

#include <QObject>

class QTableView;

namespace quorvane::ui {

class ResultsListModel;

// "Show Broken Only": hides the address rows of the list that are not broken or blocked (alive,
// waiting or excluded), and keeps doing so as rows come and change; marker rows (headings,
// separator, failure, notices) stay. A selected row that goes out of sight is deselected, so that
// no command acts on a row the user cannot see.
class BrokenOnlyFilter : public QObject
{
    Q_OBJECT

public:
    BrokenOnlyFilter(ResultsListModel& model, QTableView& view, QObject* parent = nullptr);

    void SetOn(bool on);
    [[nodiscard]] bool IsOn() const { return m_on; }

private:
    void Apply(int first, int last);
    [[nodiscard]] bool Shows(int row) const;

    ResultsListModel& m_model;
    QTableView& m_view;
    bool m_on = false;
};

} // namespace quorvane::ui
