/*
 * Holds profiles handed over from the simulator thread in a mutex-guarded list until the freeing
 * thread swaps the whole list out and frees it outside the lock. `freeing` covers that span, so
 * empty() stays false until the batch is gone.
 */
#include "rules/ProfileRelease.h"

#include <utility>

ProfileRelease& ProfileRelease::Instance() {
    static ProfileRelease instance;
    return instance;
}

void ProfileRelease::start() { thread.start(); }

// What was handed over before a stop is freed before the thread ends.
void ProfileRelease::stop() noexcept { thread.stop(); }

void ProfileRelease::add(AircraftConfig&& profile) noexcept {
    if (!thread.running()) return;
    try {
        std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back(std::move(profile));
    } catch (...) {
        return;
    }
    thread.wake();
}

bool ProfileRelease::empty() const {
    std::lock_guard<std::mutex> lock(mutex);
    return waiting.empty() && !freeing;
}

void ProfileRelease::freeWaiting() {
    std::unique_lock<std::mutex> lock(mutex);
    std::vector<AircraftConfig> freed;
    freed.swap(waiting);
    freeing = true;
    lock.unlock();
    freed.clear();
    lock.lock();
    freeing = false;
}
