// The long-lived thread of the nearby searches, the profile writer, the
// profile release and the request queue: every pass on the one thread, a stop
// that ends a waiting thread, a pass asked for before a stop that still runs.

#include "core/WakeableThread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The passes a worker ran: the thread of each.
class Passes {
public:
    void record() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            threads.push_back(std::this_thread::get_id());
        }
        changed.notify_all();
    }
    void waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return threads.size() >= count; });
    }
    std::vector<std::thread::id> seen() {
        std::lock_guard<std::mutex> lock(mutex);
        return threads;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread::id> threads;
};

TEST(WakeableThreadTest, EveryPassRunsOnTheOneThreadAndAStopEndsItWhileItWaits) {
    Passes passes;
    gw::WakeableThread worker([&] { passes.record(); });
    worker.start();
    for (std::size_t pass = 1; pass <= 5; ++pass) {
        worker.wake();
        passes.waitFor(pass);
    }
    worker.stop();  // the thread waits for its next wake: the stop wakes it

    const std::vector<std::thread::id> threads = passes.seen();
    ASSERT_EQ(threads.size(), 5u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    for (const std::thread::id& thread : threads) EXPECT_EQ(thread, threads[0]);
}

TEST(WakeableThreadTest, APassAskedForBeforeAStopRunsAndEachStartRunsAgain) {
    // The nearby loop sets its busy flag when it asks for a pass, and only the
    // pass clears it: a pass dropped by the stop would keep every later start
    // from searching (and a profile asked to be saved would be lost).
    Passes passes;
    gw::WakeableThread worker([&] { passes.record(); });
    for (std::size_t cycle = 1; cycle <= 50; ++cycle) {
        worker.start();
        worker.wake();
        worker.stop();
        EXPECT_EQ(passes.seen().size(), cycle);
    }
}

TEST(WakeableThreadTest, AWakeWithoutAStartStartsTheThread) {
    Passes passes;
    gw::WakeableThread worker([&] { passes.record(); });
    worker.wake();
    passes.waitFor(1);
    EXPECT_NE(passes.seen()[0], std::this_thread::get_id());
}

}  // namespace
