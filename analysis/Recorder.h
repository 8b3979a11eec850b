// The recorder: refreshes the live dataref snapshot, follows the flight phase,
// records approaches and landings and keeps the finished reports.
// (First slice: start and stop as the profile and the main object use them.)
#pragma once
#include "core/AllDref.h"

class Recorder {
public:
    static Recorder* Instance();

    // The live values: refreshed only by the recorder's loop, read by the flight
    // phase, the runway and approach detection, the approach monitor and every
    // condition evaluated live.
    AllDref liveSnapshot{AllDref::Role::Live};

    // Re-initialises the live snapshot with the profile's replacement datarefs.
    void init();
    // Starts (true) or stops (false) recording for the current aircraft.
    void setAircraftEnabled(bool enabled);
    // Unregisters the recorder's loop and drops recordings in progress; never throws.
    void stop();
    void loadOldReports();

private:
    Recorder() = default;
    bool running = false;
};
