#include "ui/ResultsListSink.h"

#include "check/ProbeSummary.h"
#include "ui/QtText.h"

#include <QMetaObject>

namespace quorvane::ui {

ResultsListSink::ResultsListSink(ResultsListModel& model, ResultsListModel::CheckNumber check)
    : m_model(&model)
    , m_check(check)
{}

template <class Call> void ResultsListSink::Post(Call call)
{
    QMetaObject::invokeMethod(
        m_model,
        [model = m_model, check = m_check, call = std::move(call)]() mutable { call(*model, check); },
        Qt::QueuedConnection);
}

void ResultsListSink::RemoveAllRows()
{
    m_rows.clear();
    Post([](ResultsListModel& model, ResultsListModel::CheckNumber check) { model.RemoveAllRows(check); });
}

void ResultsListSink::AppendRow(const std::string& text, RowKind kind)
{
    m_rows.push_back(text);
    Post([text, kind](ResultsListModel& model, ResultsListModel::CheckNumber check) mutable {
        model.AppendRow(check, std::move(text), kind);
    });
}

void ResultsListSink::SetRowState(std::size_t row, ProbeState state, const ProbeResult& probe)
{
    const std::string address = row < m_rows.size() ? m_rows[row] : std::string();
    std::string toolTip = DescribeProbe(address, probe);
    Post([row, state, toolTip = std::move(toolTip)](ResultsListModel& model,
                                                    ResultsListModel::CheckNumber check) {
        model.SetRowState(check, row, state, ToQString(toolTip));
    });
}

void ResultsListSink::BeginWaitCursor()
{
    Post([](ResultsListModel& model, ResultsListModel::CheckNumber check) { model.SetBusy(check, true); });
}

void ResultsListSink::EndWaitCursor()
{
    Post([](ResultsListModel& model, ResultsListModel::CheckNumber check) { model.SetBusy(check, false); });
}

void ResultsListSink::Finish()
{
    Post([](ResultsListModel& model, ResultsListModel::CheckNumber check) { model.FinishCheck(check); });
}

} // namespace quorvane::ui
