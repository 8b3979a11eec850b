// The recorder's analysis threads: one per finished tape, each sharing its
// tape, never aborted, and waited for at disable (bounded) and at unload.
#include <exception>
#include <system_error>

#include "analysis/Recorder.h"
#include "analysis/Tape.h"
#include "core/Log.h"

Recorder::~Recorder() { joinAnalyses(); }

void Recorder::startAnalysis(std::shared_ptr<Tape> tape) {
    // Finished threads are joined first, so the list holds only threads that may still run instead
    // of growing by one per landing.
    joinEndedAnalyses();
    // Room first: a started thread must never be dropped unjoined.
    analysisThreads.reserve(analysisThreads.size() + 1);
    {
        // The count goes up before the thread exists; otherwise the thread's own decrement could
        // run first and wrap the unsigned count below zero.
        std::lock_guard<std::mutex> guard(reportsLock);
        ++runningAnalyses;
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread worker([this, tape = std::move(tape), ended]() mutable {
            tape->analyse();
            // The tape is released before the count drops, so a waiter that sees zero knows no
            // analysis still holds a tape.
            tape.reset();
            {
                std::lock_guard<std::mutex> guard(reportsLock);
                --runningAnalyses;
                analysisEnded.notify_all();
            }
            // Set only after the lock is released, so joinEndedAnalyses joins a thread whose work
            // is done and the join returns at once.
            ended->store(true);
        });
        // The reserve above means this push_back needs no new memory; a std::thread destroyed
        // while still joinable would call std::terminate.
        analysisThreads.push_back({std::move(worker), std::move(ended)});
    } catch (const std::system_error& e) {
        {
            std::lock_guard<std::mutex> guard(reportsLock);
            // No thread was started, so the count is undone and waits are not held up by it.
            --runningAnalyses;
        }
        Log(ERROR, "Could not start the landing analysis: %s", e.what());
    }
}

bool Recorder::waitForAnalyses(std::chrono::milliseconds bound) {
    unsigned stillRunning = 0;
    {
        std::unique_lock<std::mutex> guard(reportsLock);
        // The predicate covers spurious wakeups; the wait ends at zero or when `bound` runs out.
        analysisEnded.wait_for(guard, bound, [this] { return runningAnalyses == 0; });
        stillRunning = runningAnalyses;
    }
    // Joined only after reportsLock is released, because a thread that is still ending takes that
    // lock.
    joinEndedAnalyses();
    if (stillRunning == 0) return true;
    Log(WARN, "%u landing analyses still running; the plug-in waits for them before it is unloaded", stillRunning);
    return false;
}

void Recorder::joinAnalyses() {
    for (AnalysisThread& analysis : analysisThreads)
        if (analysis.thread.joinable()) analysis.thread.join();
    analysisThreads.clear();
}

void Recorder::joinEndedAnalyses() {
    for (auto it = analysisThreads.begin(); it != analysisThreads.end();) {
        if (it->ended->load()) {
            it->thread.join();
            it = analysisThreads.erase(it);
        } else {
            ++it;
        }
    }
}
