#pragma once

#include "check/ResultsSink.h"
#include "ui/ResultsListModel.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvane::ui {

// The window's side of a check's results sink. Lives on the check's worker thread and gathers its
// writes in an inbox that the GUI thread empties in batches, at most a few times a second, so that
// a page of thousands of links never floods the event loop; it never waits on the GUI thread.
// Writes are applied in the order they were made, tagged with the check's number.
// The model must outlive the worker thread: the window joins its checks before it goes.
class ResultsListSink final : public ResultsSink
{
public:
    // `rows` are the texts of the rows already in the list, for a check that marks them in place.
    ResultsListSink(ResultsListModel& model,
                    ResultsListModel::CheckNumber check,
                    std::vector<std::string> rows = {});
    ~ResultsListSink() override;
    ResultsListSink(const ResultsListSink&) = delete;
    ResultsListSink& operator=(const ResultsListSink&) = delete;

    void RemoveAllRows() override;
    void AppendRow(const std::string& text, RowKind kind) override;
    void SetRowState(std::size_t row, ProbeState state, const ProbeResult& probe) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // Tells the model that this check is over; called once the job has returned.
    void Finish();

    struct Inbox;

private:
    ResultsListModel* m_model;
    ResultsListModel::CheckNumber m_check;
    std::shared_ptr<Inbox> m_inbox;
    // The row texts as written, so that a tooltip can tell whether a probe was redirected.
    std::vector<std::string> m_rows;
};

} // namespace quorvane::ui
