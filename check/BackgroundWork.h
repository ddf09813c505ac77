#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quorvane {

// Work taken off the probe engine's thread: jobs (reading a page, looking into it) run in order on
// a thread of their own, and what each leaves to be done (marking rows, queueing addresses) runs on
// the engine's thread when it asks, in the order the jobs were posted. So the engine only drives
// transfers, and a probe's clock never runs on our own work. The owner's thread posts and finishes;
// the destructor stops the thread and waits for it.
class BackgroundWork
{
public:
    // What a job leaves for the owner's thread.
    using Finish = std::function<void()>;
    using Job = std::function<Finish()>;

    // A stop request on `stop` ends the wait for jobs; jobs watch the same token themselves.
    explicit BackgroundWork(std::stop_token stop);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Called from the worker's thread whenever a job is done, to wake the owner's thread; an empty
    // one stops the calls, and none is under way once this returns.
    void SetWake(std::function<void()> wake);
    // Queues a job; its finish runs in a later RunFinished, after those of every earlier job.
    void Post(Job job);
    // Queues what is to be done on the owner's thread after every earlier job's finish, with no work
    // on the worker's thread: the order of results stays the order they came in.
    void PostFinish(Finish finish);
    // Runs, on the calling thread, the finishes of the jobs done so far, in order. A job that
    // failed (memory ran out) throws its exception here.
    void RunFinished();
    // Whether a posted job's finish has not run yet.
    [[nodiscard]] bool Busy() const;

private:
    struct Entry
    {
        Job job;
        Finish finish;
        std::exception_ptr failure;
        bool done = false;
    };

    void Work(const std::stop_token& stop);

    mutable std::mutex m_mutex;
    std::condition_variable_any m_posted;
    // Held while the wake is called, so that whoever clears it knows it is no longer in use.
    std::mutex m_wakeMutex;
    std::function<void()> m_wake;
    // Posted and not yet finished, oldest first; the worker runs the first entry not done.
    std::deque<Entry> m_entries;
    std::size_t m_nextToRun = 0;
    std::stop_token m_stop;
    // Last, so that it ends before what it uses goes.
    std::jthread m_thread;
};

} // namespace quorvane
