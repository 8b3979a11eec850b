// The long-lived thread of one nearby search. The nearby loop wakes it for
// each search, which costs the simulator's thread a lock and a notify, where a
// thread start in the frame would cost up to milliseconds on a busy machine.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class SearchWorker {
public:
    explicit SearchWorker(std::function<void()> search);
    ~SearchWorker();
    SearchWorker(const SearchWorker&) = delete;
    SearchWorker& operator=(const SearchWorker&) = delete;

    // Starts the thread unless it runs; it waits for its first wake.
    void start();
    // Has the thread run the search once more, starting it first if it does
    // not run; returns at once.
    void wake();
    // Ends and joins the thread: a waiting thread ends at once, a search
    // running or asked for ends its pass first.
    void stop();

private:
    void run();

    const std::function<void()> search;
    std::mutex mutex;
    std::condition_variable woken;
    bool searchRequested = false;
    bool stopRequested = false;
    std::thread thread;
};
