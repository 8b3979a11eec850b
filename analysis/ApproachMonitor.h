// Judges the approach live while it is flown. The monitor's loop (simulator
// thread, every 0.5 s) triggers its worker during a descent below 1600 ft and
// shows or hides the head-up window; the worker evaluates the aircraft
// profile's live-capable requirement groups against a copy of the recorder's
// live snapshot and keeps the window's lines.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "analysis/MonitorPass.h"
#include "core/AllDref.h"
#include "core/Clock.h"

class HUDWindow;

class ApproachMonitor {
public:
    static ApproachMonitor* Instance();
    ~ApproachMonitor();
    ApproachMonitor(const ApproachMonitor&) = delete;
    ApproachMonitor& operator=(const ApproachMonitor&) = delete;

    // Registers the monitor's loop, first call after 10 s; the loop starts the worker.
    void start();
    // Unregisters the loop and ends and joins a running worker; never throws.
    void stop();

    // A copy of the last pass's lines.
    std::vector<ApproachMonitorMessage> getMonitorMessages() const;
    // Passes the worker finished since the plug-in was loaded.
    std::uint64_t completedPasses() const { return passes; }

    static float ApproachMonitorCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                         int counter, void* refcon);
    // The worker's body: waits for a trigger, runs one pass, again until told to end.
    void fillMonitorMessages();

    // The window should be shown (simulator thread).
    bool showHud = false;
    // Set by the debug window: the loop joins the worker and starts a fresh one.
    bool stopRequest = false;

private:
    ApproachMonitor();
    // One run of the loop; returns the delay to the next.
    float run();
    void manageWorker();
    void joinWorker();
    // Hands a copy of the live snapshot to the worker and asks for a pass.
    void triggerPass();
    // Waits for a trigger; false when the worker is to end.
    bool waitForTrigger(std::optional<AllDref>& sample);
    void runPass(AllDref& sample);
    std::unique_lock<std::mutex> lockProfile();

    HUDWindow* window = nullptr;
    bool registered = false;

    // Guards the hand-over between the loop and the worker: the pass's sample,
    // stableSince and stableShown; the worker sleeps on `wake`.
    mutable std::mutex lock;
    std::condition_variable wake;
    std::optional<AllDref> passSample;
    // When the approach last became stable; far ahead while anything fails.
    gw::UtcTime stableSince;
    // The previous pass was stable.
    bool stableShown = false;

    mutable std::shared_mutex messagesLock;
    std::vector<ApproachMonitorMessage> messages;

    std::thread worker;
    std::atomic<bool> trigger{false};
    std::atomic<bool> stopWorker{true};
    std::atomic<std::uint64_t> passes{0};
};
