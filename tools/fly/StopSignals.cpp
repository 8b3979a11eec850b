// The flight's stop signals, taken by a thread of their own: every other
// thread blocks them, so no system call of the plug-in's threads is cut short.
#include "tools/fly/StopSignals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace fly {
namespace {

std::atomic<int> received{0};

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    return set;
}

void waitForStopSignals(sigset_t set) {
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        int none = 0;
        if (received.compare_exchange_strong(none, signal)) continue;
        // The second one: its default action ends the process.
        std::signal(signal, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        std::raise(signal);
    }
}

}  // namespace

void catchStopSignals() {
    // Threads started later inherit the block.
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(waitForStopSignals, set).detach();
}

int stopSignal() { return received.load(); }

std::string stopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "Ctrl-C (SIGINT)";
        case SIGTERM:
            return "a kill (SIGTERM)";
        case SIGHUP:
            return "the terminal's closing (SIGHUP)";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace fly
