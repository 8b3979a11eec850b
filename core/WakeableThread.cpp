/*
 * Runs the pass on one long-lived thread: wake sets a flag under the mutex and notifies, run
 * clears it and runs the pass unlocked, and stop joins after any pass already requested.
 */
#include "core/WakeableThread.h"

#include <utility>

namespace gw {

WakeableThread::WakeableThread(std::function<void()> pass) : pass(std::move(pass)) {}

WakeableThread::~WakeableThread() { stop(); }

void WakeableThread::start() {
    if (thread.joinable()) return;
    stopRequested = false;  // no thread runs: nothing else reads it
    thread = std::thread([this] { run(); });
}

void WakeableThread::wake() {
    start();
    {
        std::lock_guard<std::mutex> lock(mutex);
        passRequested = true;
    }
    woken.notify_one();
}

void WakeableThread::stop() {
    if (!thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopRequested = true;
    }
    woken.notify_one();
    thread.join();
}

void WakeableThread::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        woken.wait(lock, [this] { return passRequested || stopRequested; });
        if (!passRequested) return;
        passRequested = false;
        // Unlocked so that wake and stop never wait on a pass; wakes that come meanwhile merge
        // into one more pass.
        lock.unlock();
        pass();
        lock.lock();
    }
}

}  // namespace gw
