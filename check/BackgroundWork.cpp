/*
 * Runs posted jobs one at a time on its own thread and hands their finishes back to the owner's
 * thread in posting order. Each entry stays in the deque from posting until RunFinished pops it.
 * m_nextToRun counts the done entries at the front, so the worker takes the entry at that index.
 */
#include "check/BackgroundWork.h"

#include <exception>
#include <utility>

namespace quorvane {

BackgroundWork::BackgroundWork(std::stop_token stop)
    : m_stop(std::move(stop))
    , m_thread([this](const std::stop_token& own) { Work(own); })
{}

BackgroundWork::~BackgroundWork()
{
    m_thread.request_stop();
    m_posted.notify_all();
}

void BackgroundWork::SetWake(std::function<void()> wake)
{
    // Once this returns, no earlier wake is under way: the one who set it may go.
    const std::lock_guard lock(m_wakeMutex);
    m_wake = std::move(wake);
}

void BackgroundWork::Post(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_entries.push_back({std::move(job), {}, {}, false});
    }
    m_posted.notify_one();
}

void BackgroundWork::PostFinish(Finish finish)
{
    const std::lock_guard lock(m_mutex);
    if (m_entries.empty()) {
        // Nothing ahead of it: it may run at once, on this thread.
        m_entries.push_back({{}, std::move(finish), {}, true});
        ++m_nextToRun;
        return;
    }
    m_entries.push_back({{}, std::move(finish), {}, false});
    m_posted.notify_one();
}

void BackgroundWork::RunFinished()
{
    while (true) {
        Entry entry;
        {
            const std::lock_guard lock(m_mutex);
            if (m_entries.empty() || !m_entries.front().done) {
                return;
            }
            entry = std::move(m_entries.front());
            m_entries.pop_front();
            // The popped entry lay before m_nextToRun, so lowering it keeps the index on the same
            // entry.
            --m_nextToRun;
        }
        if (entry.failure) {
            // Entries behind a failed one stay queued for a later call.
            std::rethrow_exception(entry.failure);
        }
        if (entry.finish) {
            entry.finish();
        }
    }
}

bool BackgroundWork::Busy() const
{
    const std::lock_guard lock(m_mutex);
    return !m_entries.empty();
}

void BackgroundWork::Work(const std::stop_token& stop)
{
    while (true) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            const auto hasWork = [this] { return m_nextToRun < m_entries.size(); };
            // A stop, the check's or the owner's going, leaves the jobs not yet begun undone.
            if (!m_posted.wait(lock, stop, hasWork) || stop.stop_requested() || m_stop.stop_requested()) {
                return;
            }
            // Moved out so that the job runs without the lock; the entry stays where it is.
            job = std::move(m_entries[m_nextToRun].job);
        }
        Finish finish;
        std::exception_ptr failure;
        try {
            if (job) {
                finish = job();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            // Found again by index: RunFinished may have popped earlier entries meanwhile,
            // lowering m_nextToRun with each, so the index still names this entry.
            Entry& entry = m_entries[m_nextToRun];
            if (finish) {
                entry.finish = std::move(finish);
            }
            entry.failure = failure;
            entry.done = true;
            ++m_nextToRun;
        }
        // Called under m_wakeMutex but not m_mutex, so SetWake waits for a wake under way to
        // return.
        const std::lock_guard lock(m_wakeMutex);
        if (m_wake) {
            m_wake();
        }
    }
}

} // namespace quorvane
