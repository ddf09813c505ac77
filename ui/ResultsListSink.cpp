/*
 * Gathers a check's writes on its worker thread and applies them to the model on the GUI thread in
 * batches. Each sink method builds a Write and passes it to Push. Push appends the write under the
 * inbox mutex and posts a queued call to the model's thread only when no drain has already been
 * asked for. That call drains at once if a batch interval has passed since the last drain,
 * otherwise after the rest of the interval. Drain takes at most kMaxWritesPerBatch writes and
 * schedules itself again for the rest. The queued lambdas hold the inbox through shared_ptr.
 */
#include "ui/ResultsListSink.h"

#include "check/ProbeSummary.h"
#include "ui/QtText.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

#include <mutex>
#include <utility>

namespace quorvane::ui {
namespace {

// Least time between two batches applied to the list.
constexpr qint64 kBatchIntervalMs = 100;
// Most writes applied in one turn of the event loop.
constexpr std::size_t kMaxWritesPerBatch = 2000;

// One write of the check, kept until the GUI thread applies it.
struct Write
{
    // The model call the write becomes; only the fields that kind uses are filled.
    enum class Kind
    {
        RemoveAll,
        Append,
        Mark,
        Busy,
        Finish,
    };
    Kind kind = Kind::Append;
    NewRow row;
    RowVerdict verdict;
    bool busy = false;
};

} // namespace

struct ResultsListSink::Inbox
{
    std::mutex mutex;
    std::vector<Write> writes;
    // A batch has been asked for and not yet taken.
    bool drainAsked = false;
    // GUI thread only: when the last batch was applied.
    QElapsedTimer sinceDrain;

    // Takes the oldest writes and applies them to the model, runs of one kind at once; what is
    // left for another turn of the event loop, so that no turn lasts long.
    void
    Drain(const std::shared_ptr<Inbox>& self, ResultsListModel& model, ResultsListModel::CheckNumber check)
    {
        std::vector<Write> taken;
        {
            const std::lock_guard lock(mutex);
            // When everything fits, the whole vector is taken and drainAsked is cleared, so the
            // next Push posts a new drain. Otherwise drainAsked stays set and a zero-delay timer
            // takes the rest: 4500 writes become batches of 2000, 2000 and 500 over three turns of
            // the event loop.
            if (writes.size() <= kMaxWritesPerBatch) {
                taken.swap(writes);
                drainAsked = false;
            } else {
                const auto end = writes.begin() + static_cast<std::ptrdiff_t>(kMaxWritesPerBatch);
                taken.assign(std::make_move_iterator(writes.begin()), std::make_move_iterator(end));
                writes.erase(writes.begin(), end);
                // The timer uses the model as its context object, so it is dropped if the model
                // goes first; self keeps the inbox alive.
                QTimer::singleShot(
                    0, &model, [self, model = &model, check] { self->Drain(self, *model, check); });
            }
        }
        sinceDrain.start();
        std::vector<NewRow> rows;
        std::vector<RowVerdict> verdicts;
        // When flush runs, at most one of rows and verdicts is non-empty, because each case
        // flushes the other kind first. The model therefore sees the writes in the order they were
        // made.
        const auto flush = [&] {
            if (!rows.empty()) {
                model.AppendRows(check, std::exchange(rows, {}));
            }
            if (!verdicts.empty()) {
                model.SetRowStates(check, std::exchange(verdicts, {}));
            }
        };
        // A run of writes of one kind becomes one model call: Append, Append, Mark, Append gives
        // AppendRows of two, SetRowStates of one, then AppendRows of one.
        for (Write& write : taken) {
            switch (write.kind) {
            case Write::Kind::Append:
                if (!verdicts.empty()) {
                    flush();
                }
                rows.push_back(std::move(write.row));
                break;
            case Write::Kind::Mark:
                if (!rows.empty()) {
                    flush();
                }
                verdicts.push_back(std::move(write.verdict));
                break;
            // RemoveAll, Busy and Finish flush the open run first, so earlier appends and marks
            // land before them.
            case Write::Kind::RemoveAll:
                flush();
                model.RemoveAllRows(check);
                break;
            case Write::Kind::Busy:
                flush();
                model.SetBusy(check, write.busy);
                break;
            case Write::Kind::Finish:
                flush();
                model.FinishCheck(check);
                break;
            }
        }
        // The last run has no later write to flush it.
        flush();
    }
};

namespace {

void Push(const std::shared_ptr<ResultsListSink::Inbox>& inbox,
          ResultsListModel* model,
          ResultsListModel::CheckNumber check,
          Write write)
{
    {
        const std::lock_guard lock(inbox->mutex);
        inbox->writes.push_back(std::move(write));
        if (inbox->drainAsked) {
            return;
        }
        inbox->drainAsked = true;
    }
    // On the GUI thread: apply now, or once a batch interval has passed since the last batch.
    QMetaObject::invokeMethod(
        model,
        [inbox, model, check] {
            // Before the first drain the timer is invalid, and the interval counts as already
            // passed, so the first batch is applied at once.
            const qint64 since = inbox->sinceDrain.isValid() ? inbox->sinceDrain.elapsed() : kBatchIntervalMs;
            if (since >= kBatchIntervalMs) {
                inbox->Drain(inbox, *model, check);
                return;
            }
            // After a drain 30 ms ago, this waits the 70 ms left, so the batch starts no sooner
            // than kBatchIntervalMs after the last one.
            QTimer::singleShot(static_cast<int>(kBatchIntervalMs - since), model, [inbox, model, check] {
                inbox->Drain(inbox, *model, check);
            });
        },
        Qt::QueuedConnection);
}

} // namespace

ResultsListSink::ResultsListSink(ResultsListModel& model,
                                 ResultsListModel::CheckNumber check,
                                 std::vector<std::string> rows)
    : m_model(&model)
    , m_check(check)
    , m_inbox(std::make_shared<Inbox>())
    , m_rows(std::move(rows))
{}

ResultsListSink::~ResultsListSink() = default;

void ResultsListSink::RemoveAllRows()
{
    // The local texts are cleared along with the model's rows, so later row numbers index the new
    // list.
    m_rows.clear();
    Write write;
    write.kind = Write::Kind::RemoveAll;
    Push(m_inbox, m_model, m_check, std::move(write));
}

void ResultsListSink::AppendRow(const std::string& text, RowKind kind)
{
    // The text is kept so that SetRowState can find the row's address without reading the model
    // from the worker thread.
    m_rows.push_back(text);
    Write write;
    write.kind = Write::Kind::Append;
    write.row = {text, kind};
    Push(m_inbox, m_model, m_check, std::move(write));
}

void ResultsListSink::SetRowState(std::size_t row, ProbeState state, const ProbeResult& probe)
{
    // A row number beyond the texts written here gets an empty address for its tooltip and
    // redirect target.
    const std::string address = row < m_rows.size() ? m_rows[row] : std::string();
    Write write;
    write.kind = Write::Kind::Mark;
    write.verdict.row = row;
    write.verdict.state = state;
    // Tooltip, reason and final address are built on the worker thread; the GUI thread only moves
    // them in.
    write.verdict.toolTip = ToShownQString(DescribeProbe(address, probe));
    write.verdict.status = probe.status;
    write.verdict.reason = StatusSummary(probe);
    write.verdict.finalAddress = std::string(RedirectTarget(address, probe));
    Push(m_inbox, m_model, m_check, std::move(write));
}

void ResultsListSink::BeginWaitCursor()
{
    Write write;
    write.kind = Write::Kind::Busy;
    write.busy = true;
    Push(m_inbox, m_model, m_check, std::move(write));
}

void ResultsListSink::EndWaitCursor()
{
    Write write;
    write.kind = Write::Kind::Busy;
    write.busy = false;
    Push(m_inbox, m_model, m_check, std::move(write));
}

void ResultsListSink::Finish()
{
    Write write;
    write.kind = Write::Kind::Finish;
    // Finish goes through the same inbox, so it is applied after every earlier write of this
    // check.
    Push(m_inbox, m_model, m_check, std::move(write));
}

} // namespace quorvane::ui
