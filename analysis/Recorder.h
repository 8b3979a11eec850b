// The recorder: refreshes the live dataref snapshot, has the navigation
// database renew the current runway and approach from it, follows the flight
// phase, records approaches and landings and keeps the finished reports.
#pragma once
#include <memory>
#include <vector>

#include "core/AllDref.h"

class Tape;

class Recorder {
public:
    static Recorder* Instance();

    // The live values: refreshed only by the recorder's loop, read by the flight
    // phase, the runway and approach detection, the approach monitor and every
    // condition evaluated live.
    AllDref liveSnapshot{AllDref::Role::Live};
    // Recordings; the last one receives samples. Each is shared with its
    // analysis, which keeps it alive after the recorder lets go.
    std::vector<std::shared_ptr<Tape>> tapes;

    // Re-initialises the live snapshot with the profile's replacement datarefs;
    // does nothing off the simulator thread.
    void init();
    // Registers the recorder's loop, first called 3 s later.
    void start();
    // Starts (true) or stops (false) recording for the current aircraft; the
    // flight phase restarts at DEP or is DISABLED.
    void setAircraftEnabled(bool enabled);
    // Unregisters the recorder's loop and drops the tapes; never throws.
    void stop();
    // Called by the flight phase when a landing, a touch-and-go or a
    // go-around ends the current recording.
    void onRecordingEnd();
    void loadOldReports();

    // The recorder's loop: every frame below 20 m above ground, every 0.2 s
    // below 1000 m, every 5 s above.
    static float flightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop, int counter,
                                    void* refcon);
    // The interval the loop last chose by height (-1: every frame).
    float getNextCallbackReturn() const { return nextCallbackReturn; }

private:
    Recorder() = default;
    // The loop's interval for the live snapshot's height above ground.
    float intervalByHeight();

    float nextCallbackReturn = -1;
    bool registered = false;
};
