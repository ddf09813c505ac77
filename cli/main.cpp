#include "cli/Cli.h"
#include "net/CurlGlobal.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <stop_token>
#include <thread>
#include <unistd.h>

namespace {

// Turns Ctrl-C and SIGTERM into a stop request, and remembers which came. The signals are blocked in every
// thread and taken here with sigwait, so no signal handler has to touch the stop state. SIGUSR1 only wakes
// the watcher when the program ends.
class InterruptWatcher
{
public:
    explicit InterruptWatcher(std::stop_source& stop)
    {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        sigaddset(&m_signals, SIGTERM);
        sigaddset(&m_signals, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
        m_thread = std::jthread([this, &stop] {
            int signal = 0;
            if (sigwait(&m_signals, &signal) == 0 && signal != SIGUSR1) {
                m_signal = signal;
                stop.request_stop();
            }
        });
    }

    ~InterruptWatcher() { pthread_kill(m_thread.native_handle(), SIGUSR1); }
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    // The exit status a shell expects after the signal that stopped the program.
    [[nodiscard]] int ExitStatus() const
    {
        return m_signal == SIGTERM ? quorvane::cli::kExitTerminated : quorvane::cli::kExitInterrupted;
    }

private:
    sigset_t m_signals{};
    // Written before the stop is requested, read after it is seen.
    std::atomic<int> m_signal{0};
    std::jthread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    const quorvane::CurlGlobal curl;
    if (!curl.IsReady()) {
        std::cerr << "quorvane-cli: cannot initialise the network library\n";
        return 1;
    }
    std::stop_source stop;
    const InterruptWatcher watcher(stop);
    const int status = quorvane::cli::RunCli(argc,
                                             argv,
                                             std::cout,
                                             std::cerr,
                                             stop.get_token(),
                                             isatty(STDERR_FILENO) == 1,
                                             isatty(STDOUT_FILENO) == 1,
                                             &std::cin);
    // A command that was stopped says so; one whose output had begun finished it, and its status stands.
    return status == quorvane::cli::kExitInterrupted && stop.stop_requested() ? watcher.ExitStatus() : status;
}
