#include "rules/ProfileRelease.h"

#include <utility>

ProfileRelease& ProfileRelease::Instance() {
    static ProfileRelease instance;
    return instance;
}

ProfileRelease::~ProfileRelease() { stop(); }

void ProfileRelease::start() {
    if (thread.joinable()) return;
    stopRequested = false;  // no thread runs: nothing else reads it
    thread = std::thread([this] { run(); });
}

void ProfileRelease::stop() noexcept {
    if (!thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopRequested = true;
    }
    woken.notify_one();
    thread.join();
}

void ProfileRelease::add(AircraftConfig&& profile) noexcept {
    try {
        std::lock_guard<std::mutex> lock(mutex);
        if (!thread.joinable()) return;
        waiting.push_back(std::move(profile));
    } catch (...) {
        return;
    }
    woken.notify_one();
}

bool ProfileRelease::empty() const {
    std::lock_guard<std::mutex> lock(mutex);
    return waiting.empty() && !freeing;
}

void ProfileRelease::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        woken.wait(lock, [this] { return !waiting.empty() || stopRequested; });
        // What was handed over before a stop is freed before the thread ends.
        if (waiting.empty()) return;
        std::vector<AircraftConfig> freed;
        freed.swap(waiting);
        freeing = true;
        lock.unlock();
        freed.clear();
        lock.lock();
        freeing = false;
    }
}
