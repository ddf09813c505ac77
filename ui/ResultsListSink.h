#pragma once

#include "check/ResultsSink.h"
#include "ui/ResultsListModel.h"

#include <string>
#include <vector>

namespace quorvane::ui {

// The window's side of a check's results sink. Lives on the check's worker thread and forwards
// each write to the GUI thread as a queued call tagged with the check's number; it never waits.
// The model must outlive the worker thread: the window joins its checks before it goes.
class ResultsListSink final : public ResultsSink
{
public:
    ResultsListSink(ResultsListModel& model, ResultsListModel::CheckNumber check);

    void RemoveAllRows() override;
    void AppendRow(const std::string& text, RowKind kind) override;
    void SetRowState(std::size_t row, ProbeState state, const ProbeResult& probe) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // Tells the model that this check is over; called once the job has returned.
    void Finish();

private:
    template <class Call> void Post(Call call);

    ResultsListModel* m_model;
    ResultsListModel::CheckNumber m_check;
    // The row texts as written, so that a tooltip can tell whether a probe was redirected.
    std::vector<std::string> m_rows;
};

} // namespace quorvane::ui
