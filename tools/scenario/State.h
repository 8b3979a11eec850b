// The aircraft's state at one frame of a scenario flight, in the units the
// simulator's datarefs use unless a name says otherwise.
#pragma once
#include "tools/scenario/Geo.h"

namespace scenario {

// What the aircraft is doing; the flight model's own stages.
enum class Segment {
    Approach,     // on the glide path
    Flare,        // from flare height to the first contact
    Contact,      // gear compressing after a contact
    Bounce,       // airborne again after a firm contact
    Rollout,      // on the runway, braking
    ExitTurn,     // turning off the runway
    Taxi,         // straight taxi
    TaxiTurn,     // turning on the taxiway
    Stopping,     // braking to a stop
    Parked,       // standing; engines off after a while when the scenario says so
    TakeoffRoll,  // touch-and-go: accelerating and rotating
    Climb,        // go-around or climb-out
};

const char* segmentName(Segment segment);

struct State {
    double time = 0;  // seconds since the first frame
    Segment segment = Segment::Approach;

    LatLon position;
    double altitudeMslM = 0;  // of the wheels; 0 above the ground when standing
    double terrainM = 0;      // ground elevation below the aircraft
    double aglM = 0;          // altitudeMslM - terrainM; slightly negative while the gear compresses
    double verticalSpeedMps = 0;  // the derivative of altitudeMslM

    double groundspeedMps = 0;
    double trueAirspeedMps = 0;
    double indicatedKn = 0;

    double trackTrue = 0;    // degrees
    double headingTrue = 0;  // degrees
    // As the simulator gives it: magnetic = true + variation (east is negative).
    double magneticVariation = 0;
    double pitchDeg = 0;
    double bankDeg = 0;  // right wing down positive
    // Angle of the airflow to the nose: positive when it comes from the right.
    double sideslipDeg = 0;
    double gLoad = 1;  // normal load factor along the aircraft's vertical axis

    bool onGround = false;  // any wheel in contact
    double gearForceN = 0;  // normal force on the gear

    double windFromTrue = 0;  // degrees, where the wind comes from
    double windSpeedMps = 0;

    int nav1Freq = 0;  // 10 kHz units; 0 when not tuned
    double nav1CourseMag = 0;
    double hdefDots = 0;  // +2.5..-2.5, positive when the course lies to the right
    double vdefDots = 0;  // +2.5..-2.5, positive when the glide path lies above

    bool enginesRunning = true;

    double centerlineM = 0;  // lateral offset from the runway's centre line, negative left
    double thresholdM = 0;   // distance past the landing threshold, negative before it
};

}  // namespace scenario
