// The live measurement of ground contacts behind the touchdown indicator: one
// record per contact with its greatest G load and lowest vertical speed,
// fed one frame at a time with the simulator's values; no simulator needed.
#pragma once
#include <deque>

// One measured contact; 0 means unset.
struct TDI_Touchdown {
    float start = 0;    // s of simulator running time: the contact began
    float liftoff = 0;  // s of running time: the wheels left again; 0 on the ground
    float maxG = 0;     // greatest normal G load during the contact
    float minFpm = 0;   // lowest vertical speed above ground during the contact, ft/min
};

// One frame's values.
struct ContactReading {
    float runningTime = 0;  // s, "sim/time/total_running_time_sec"
    float flightTime = 0;   // s, "sim/time/total_flight_time_sec"
    int onGround = 0;       // "sim/flightmodel/failures/onground_any"
    float gLoad = 0;        // "sim/flightmodel2/misc/gforce_normal"
    float verticalSpeedFpm = 0;  // "kelvo/glideward/position/vertical_speed_agl_fpm"
};

class TouchdownRecords {
public:
    // Follows the contact state by one frame: starts, continues, closes or
    // discards the current record and takes its peaks.
    void checkTouchdown(const ContactReading& r);
    // Drops the oldest record once its contact began more than 10 s ago (at
    // most one per call).
    void removeOldTouchdowns(float runningTime);

    // Finished records, oldest first.
    const std::deque<TDI_Touchdown>& touchdowns() const { return finished; }
    const TDI_Touchdown& current() const { return measuring; }

private:
    // Lists the current record when its contact ever began, and clears it.
    void close();

    int lastOnGround = 1;
    TDI_Touchdown measuring;
    std::deque<TDI_Touchdown> finished;
};
