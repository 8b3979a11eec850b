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
    OwnedDataRef<int> locType{"kelvo/glideward/live/app/loc/type"};
    OwnedDataRef<float> locLat{"kelvo/glideward/live/app/loc/lat"};
    OwnedDataRef<float> locLon{"kelvo/glideward/live/app/loc/lon"};
    OwnedDataRef<int> locElev{"kelvo/glideward/live/app/loc/elev"};
    OwnedDataRef<int> locFreq{"kelvo/glideward/live/app/loc/freq"};
    OwnedDataRef<int> locRange{"kelvo/glideward/live/app/loc/range"};
    OwnedDataRef<float> locBearingTrue{"kelvo/glideward/live/app/loc/bearing_true"};
    OwnedDataRef<float> locBearingMag{"kelvo/glideward/live/app/loc/bearing_mag"};
    OwnedDataRef<std::string> locIdent{"kelvo/glideward/live/app/loc/ident"};
    OwnedDataRef<std::string> locAirportIcao{"kelvo/glideward/live/app/loc/airport_icao"};
    OwnedDataRef<std::string> locRunway{"kelvo/glideward/live/app/loc/runway"};
    OwnedDataRef<std::string> locName{"kelvo/glideward/live/app/loc/name"};
    OwnedDataRef<float> locDistance{"kelvo/glideward/live/app/loc/distance"};
    OwnedDataRef<int> gsType{"kelvo/glideward/live/app/gs/type"};
    OwnedDataRef<float> gsLat{"kelvo/glideward/live/app/gs/lat"};
    OwnedDataRef<float> gsLon{"kelvo/glideward/live/app/gs/lon"};
    OwnedDataRef<int> gsElev{"kelvo/glideward/live/app/gs/elev"};
    OwnedDataRef<int> gsFreq{"kelvo/glideward/live/app/gs/freq"};
    OwnedDataRef<int> gsRange{"kelvo/glideward/live/app/gs/range"};
    OwnedDataRef<float> gsBearingTrue{"kelvo/glideward/live/app/gs/bearing_true"};
    OwnedDataRef<float> gsAngle{"kelvo/glideward/live/app/gs/angle"};
    OwnedDataRef<std::string> gsIdent{"kelvo/glideward/live/app/gs/ident"};
    OwnedDataRef<std::string> gsAirportIcao{"kelvo/glideward/live/app/gs/airport_icao"};
    OwnedDataRef<std::string> gsRunway{"kelvo/glideward/live/app/gs/runway"};
    OwnedDataRef<std::string> gsName{"kelvo/glideward/live/app/gs/name"};
    OwnedDataRef<float> gsDistance{"kelvo/glideward/live/app/gs/distance"};

    // ---- Smoothers --------------------------------------------------------------
    FpmCalculator verticalSpeedMsl;
    FpmCalculator verticalSpeedAgl;
    FpaCalculator flightPathMsl;
    FpaCalculator flightPathAgl;
};
