#include "navdata/SearchWorker.h"

#include <utility>

SearchWorker::SearchWorker(std::function<void()> search) : search(std::move(search)) {}

SearchWorker::~SearchWorker() { stop(); }

void SearchWorker::start() {
    if (thread.joinable()) return;
    stopRequested = false;  // no thread runs: nothing else reads it
    thread = std::thread([this] { run(); });
}

void SearchWorker::wake() {
    start();
    {
        std::lock_guard<std::mutex> lock(mutex);
        searchRequested = true;
    }
    woken.notify_one();
}

void SearchWorker::stop() {
    if (!thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopRequested = true;
    }
    woken.notify_one();
    thread.join();
}

void SearchWorker::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        woken.wait(lock, [this] { return searchRequested || stopRequested; });
        // A search asked for before the stop still runs its pass: whoever
        // asked waits for its end (the nearby loop's busy flag).
        if (!searchRequested) return;
        searchRequested = false;
        lock.unlock();
        search();
        lock.lock();
    }
}
