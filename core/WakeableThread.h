// A long-lived thread that sleeps until it is woken and then runs one pass of
// its work. Asking work of it costs the simulator's frame a lock and a
// notify, where starting a thread in the frame costs up to milliseconds on a
// busy machine. Started once (the plug-in's enable), joined at stop; wakes
// that come while a pass runs are taken together into one more pass.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace gw {

class WakeableThread {
public:
    // `pass` catches what it may throw: nothing may leave the thread.
    explicit WakeableThread(std::function<void()> pass);
    ~WakeableThread();  // stop()
    WakeableThread(const WakeableThread&) = delete;
    WakeableThread& operator=(const WakeableThread&) = delete;

    // Starts the thread unless it runs; it waits for its first wake.
    void start();
    // Has the thread run one more pass, starting it first if it does not
    // run; returns at once.
    void wake();
    // Ends and joins the thread: a waiting thread ends at once, a pass
    // running or asked for ends first (whoever asked may wait for it).
    void stop();
    // Whether the thread runs (from start() to stop()); asked on the thread
    // that starts and stops it.
    bool running() const { return thread.joinable(); }

private:
    void run();

    const std::function<void()> pass;
    std::mutex mutex;
    std::condition_variable woken;
    bool passRequested = false;
    bool stopRequested = false;
    std::thread thread;
};

}  // namespace gw
