// The recorder: its loop refreshes the live dataref snapshot and has the
// navigation database renew the current runway and approach from it.
#pragma once
#include "core/AllDref.h"

class Recorder {
public:
    static Recorder* Instance();

    // The live values: refreshed only by the recorder's loop, read by the flight
    // phase, the runway and approach detection, the approach monitor and every
    // condition evaluated live.
    AllDref liveSnapshot{AllDref::Role::Live};

    // Re-initialises the live snapshot with the profile's replacement datarefs;
    // does nothing off the simulator thread.
    void init();
    // Registers the recorder's loop, first called 3 s later.
    void start();
    // Starts (true) or stops (false) recording for the current aircraft.
    void setAircraftEnabled(bool enabled);
    // Unregisters the recorder's loop and drops recordings in progress; never throws.
    void stop();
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
