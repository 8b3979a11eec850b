// The plug-in's 46 published datarefs under "kelvo/glideward/", recomputed
// every frame from twelve simulator datarefs, the smoothers and the runway and
// approach that the navigation database detected. The main object owns the
// one handler. Simulator thread only.
#pragma once
#include <optional>
#include <vector>

#include "analysis/FpaCalculator.h"
#include "core/DataRefAccess.h"
#include "core/PublishedValues.h"

struct OnRunway;
struct XPNavAid;

class CustomDatarefHandler {
public:
    // Publishes the datarefs in table order, then registers the per-frame loop
    // (first call after 0.1 s). A refused registration throws
    // DataRefNotPublishedException, withdrawing the ones made before.
    CustomDatarefHandler();
    // Unregisters the loop before anything published is withdrawn; the
    // datarefs go from the last to the first.
    ~CustomDatarefHandler();
    CustomDatarefHandler(const CustomDatarefHandler&) = delete;
    CustomDatarefHandler& operator=(const CustomDatarefHandler&) = delete;

    // Computes one frame; returns -1 (every frame), also after a failure.
    static float flightLoopCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop, int counter,
                                    void* refcon);

    // One frame's computation; what it throws ends the frame.
    void update();

    void reset_LOC();  // the localizer's values
    void reset_GS();   // the glideslope's values
    void reset_RWY();  // the runway's values

private:
    void publishPosition();
    void publishVerticalSpeeds();
    void publishFlightPath();
    void publishRunway(const std::optional<OnRunway>& onRunway);
    void publishApproach(const std::vector<XPNavAid>& onApproach);
    // The navaid's values into the group that starts at `first`.
    void publishNavaid(Published first, const XPNavAid& navaid);

    // ---- Inputs, read at the step that uses them ------------------------------
    DataRefAccess<float> latitude{"sim/flightmodel/position/latitude"};
    DataRefAccess<float> longitude{"sim/flightmodel/position/longitude"};
    DataRefAccess<float> elevation{"sim/flightmodel/position/elevation"};  // m MSL
    DataRefAccess<float> heightAgl{"sim/flightmodel/position/y_agl"};      // m
    DataRefAccess<float> groundspeed{"sim/flightmodel/position/groundspeed"};  // m/s
    DataRefAccess<float> trueAirspeed{"sim/flightmodel/position/true_airspeed"};  // m/s
    DataRefAccess<float> windSpeed{"sim/weather/wind_speed_kt"};  // converted like the speeds
    DataRefAccess<float> windDirection{"sim/weather/wind_direction_degt"};
    DataRefAccess<float> groundTrackMag{"sim/cockpit2/gauges/indicators/ground_track_mag_pilot"};
    DataRefAccess<float> runningTime{"sim/time/total_running_time_sec"};
    DataRefAccess<float> magneticVariation{"sim/flightmodel/position/magnetic_variation"};
    DataRefAccess<float> pitch{"sim/flightmodel/position/true_theta"};

    // ---- Published, in table order (withdrawn in reverse) ----------------------
    PublishedValues published;

    // ---- Smoothers --------------------------------------------------------------
    FpmCalculator verticalSpeedMsl;
    FpmCalculator verticalSpeedAgl;
    FpaCalculator flightPathMsl;
    FpaCalculator flightPathAgl;
};
