// The plug-in's 46 published datarefs under "kelvo/glideward/", recomputed
// every frame from twelve simulator datarefs, the smoothers and the runway and
// approach that the navigation database detected. The main object owns the
// one handler. Simulator thread only.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "analysis/FpaCalculator.h"
#include "core/DataRefAccess.h"
#include "core/OwnedDataRef.h"
#include "core/PublishedNavaid.h"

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

    void reset_LOC();  // values 21 to 33
    void reset_GS();   // values 34 to 46
    void reset_RWY();  // values 13 to 20

private:
    void publishPosition();
    void publishVerticalSpeeds();
    void publishFlightPath();
    void publishRunway(const std::optional<OnRunway>& onRunway);
    void publishApproach(const std::vector<XPNavAid>& onApproach);
    // Great-circle distance from the aircraft to the navaid, nautical miles.
    float distanceNm(const XPNavAid& navaid) const;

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

    // ---- Published, in registration order (withdrawn in reverse) ---------------
    OwnedDataRef<float> altitudeMslFt{"kelvo/glideward/position/altitude_msl_ft"};
    OwnedDataRef<float> groundspeedKn{"kelvo/glideward/position/groundspeed_kn"};
    OwnedDataRef<float> trueAirspeedKn{"kelvo/glideward/position/true_airspeed_kn"};
    OwnedDataRef<float> altitudeAglFt{"kelvo/glideward/position/altitude_agl_ft"};
    OwnedDataRef<float> windSpeedKn{"kelvo/glideward/wx/wind_speed_kn"};
    OwnedDataRef<float> trueTrack{"kelvo/glideward/position/true_track"};
    OwnedDataRef<float> verticalSpeedAglFpm{"kelvo/glideward/position/vertical_speed_agl_fpm"};
    OwnedDataRef<float> verticalSpeedMslFpm{"kelvo/glideward/position/vertical_speed_msl_fpm"};
    OwnedDataRef<float> fpaAglDeg{"kelvo/glideward/position/fpa_agl_deg"};
    OwnedDataRef<float> fpaMslDeg{"kelvo/glideward/position/fpa_msl_deg"};
    OwnedDataRef<float> terrainSlope{"kelvo/glideward/terrain/slope"};
    OwnedDataRef<float> pitchGround{"kelvo/glideward/postion/pitch_ground"};
    OwnedDataRef<std::string> airportIcao{"kelvo/glideward/live/airport/icao"};
    OwnedDataRef<int> runwayDetected{"kelvo/glideward/live/runway/detected"};
    OwnedDataRef<float> runwayHdgTrue{"kelvo/glideward/live/runway/hdg_true"};
    OwnedDataRef<float> runwayCte{"kelvo/glideward/live/runway/cte"};
    OwnedDataRef<float> runwayAtd{"kelvo/glideward/live/runway/atd"};
    OwnedDataRef<std::string> runwayName{"kelvo/glideward/live/runway/name"};
    OwnedDataRef<float> headwindKn{"kelvo/glideward/live/runway/hwc_kn"};
    OwnedDataRef<float> crosswindKn{"kelvo/glideward/live/runway/cwc_kn"};
    PublishedNavaid localizer{PublishedNavaid::Kind::Localizer};    // values 21 to 33
    PublishedNavaid glideslope{PublishedNavaid::Kind::Glideslope};  // values 34 to 46

    // ---- Smoothers --------------------------------------------------------------
    FpmCalculator verticalSpeedMsl;
    FpmCalculator verticalSpeedAgl;
    FpaCalculator flightPathMsl;
    FpaCalculator flightPathAgl;
};
