#include "cli/Cli.h"
#include "net/CurlGlobal.h"

#include <csignal>
#include <ctime>
#include <iostream>
#include <pthread.h>
#include <stop_token>
#include <thread>
#include <unistd.h>

namespace {

// Turns Ctrl-C into a stop request. The signal is blocked in every thread and taken here with
// sigtimedwait, so no signal handler has to touch the stop state.
class InterruptWatcher
{
public:
    explicit InterruptWatcher(std::stop_source& stop)
    {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        sigaddset(&m_signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
        m_thread = std::jthread([this, &stop](std::stop_token ending) {
            const timespec tick{0, 100'000'000};
            while (!ending.stop_requested()) {
                if (sigtimedwait(&m_signals, nullptr, &tick) > 0) {
                    stop.request_stop();
                    return;
                }
            }
        });
    }

private:
    sigset_t m_signals{};
    std::jthread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    const quorvane::net::CurlGlobal curl;
    if (!curl.IsReady()) {
        std::cerr << "quorvane-cli: cannot initialise the network library\n";
        return 1;
    }
    std::stop_source stop;
    const InterruptWatcher watcher(stop);
    const int status =
        quorvane::cli::RunCli(argc, argv, std::cout, std::cerr, stop.get_token(), isatty(STDERR_FILENO) == 1);
    return stop.stop_requested() ? quorvane::cli::kExitInterrupted : status;
}
