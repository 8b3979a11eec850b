// The flight model of the scenarios: a point-mass aircraft with simple
// guidance, stepped frame by frame. Positions integrate the velocity, the
// vertical speed is the altitude's derivative, the load factor follows the
// path's curvature and the gear's reaction, and air, wind and ground speeds
// fit together. The same options and seed give the same flight.
#pragma once
#include <cstdint>
#include <optional>

#include "tools/scenario/Airfield.h"
#include "tools/scenario/Geo.h"
#include "tools/scenario/Random.h"
#include "tools/scenario/Scenario.h"
#include "tools/scenario/State.h"

namespace scenario {

struct FlightOptions {
    Kind kind = Kind::IlsLanding;
    std::uint64_t seed = 1;
    // Distance of the first frame before the threshold; the scenario's default when empty.
    std::optional<double> startDistanceNm;
};

class Flight {
public:
    // `aid` is the runway's localizer (and glideslope); NAV1 is tuned to it when
    // the scenario tunes the ILS.
    Flight(const Runway& runway, const std::optional<ApproachAid>& aid, const FlightOptions& options);

    const State& state() const { return state_; }
    // Advances by dt seconds.
    void step(double dt);
    bool finished() const { return finished_; }

    const Runway& runway() const { return runway_; }
    const std::optional<ApproachAid>& aid() const { return aid_; }
    bool ilsTuned() const { return tuned_; }
    double usableLengthM() const { return lengthM_ - runway_.displacedM; }
    double lengthM() const { return lengthM_; }
    double runwayHeadingTrue() const;  // at the landing threshold

private:

    // Plane point of a runway position (along past the threshold, right of the centre line).
    Vec2 pointOf(double along, double right) const;
    double alongOf(Vec2 p) const;
    double rightOf(Vec2 p) const;
    double terrainAt(double along) const;
    double glidePathAltitude(double along) const;
    // The indicated airspeed flown on the final at this distance before the threshold.
    double approachSpeedKn(double distance) const;
    Vec2 windVector() const;  // where the air moves to, m/s
    double densityRatio(double altitudeM) const;

    void airborne(double dt);
    void onGround(double dt);
    // Moves the gear's spring and damper about the ground for `duration`
    // seconds in steps of at most kGearStepSeconds: explicit steps of a spring
    // go unstable once they near a third of its period, whatever the frame
    // time. True when a springy gear let the wheels leave the ground.
    bool gearSteps(double duration, double ground);
    void finishState(Vec2 previousVelocity, double previousVs, double dt);
    void radios();
    void enter(Segment segment);

    Runway runway_;
    std::optional<ApproachAid> aid_;
    FlightOptions options_;
    KindInfo kind_;  // the scenario's row
    Random random_;
    LocalFrame frame_;
    bool tuned_ = false;

    // Runway geometry on the plane of the begin point.
    Vec2 along_;  // unit vector along the landing direction
    Vec2 right_;  // unit vector to its right
    double lengthM_ = 0;
    double runwayBearing_ = 0;  // plane bearing of along_
    double elevationM_ = 0;
    // Where the glide path meets the ground, and its angle.
    double aimAlong_ = 300;
    double aimElevationM_ = 0;
    double pathAngleDeg_ = 3.0;
    // Localizer and glideslope on the plane.
    Vec2 locPoint_, gsPoint_;
    double locPlaneCourse_ = 0;

    // Chosen once from the seed.
    double windFromPlane_ = 0;
    double windSpeed_ = 0;
    double wanderLateralM_ = 0, wanderLateralPeriod_ = 90, wanderLateralPhase_ = 0;
    double wanderVerticalM_ = 0, wanderVerticalPeriod_ = 60, wanderVerticalPhase_ = 0;
    double touchdownRightM_ = 0;
    double touchdownSinkMps_ = 0.8;
    double flareHeightM_ = 9.1;
    int turnSide_ = 1;  // +1 right, -1 left

    // Dynamic state beyond what State shows.
    State state_;
    Vec2 position_;      // plane point
    double track_ = 0;    // plane bearing of the ground velocity, degrees
    double heading_ = 0;  // plane bearing of the nose, degrees
    double pitch_ = 0;
    // Vertical speed at the end of the last step, m/s; the state shows the
    // frame's mean, which differs when the gear moved in shorter steps.
    double climbRate_ = 0;
    double groundBank_ = 0;  // bank while a wheel touches (the wing-low that is left)
    double wingLow_ = 0;     // bank that holds a sideslip in a de-crab, degrees
    bool climbFromGround_ = false;
    double indicatedKn_ = 0;
    double groundspeed_ = 0;
    double lateralAccel_ = 0;  // filtered guidance command, m/s^2
    double flareTau_ = 3;
    double segmentStart_ = 0;
    double touchdownTime_ = -1;
    double touchdownIndicated_ = 0;
    double touchdownBank_ = 0;
    double touchdownPitch_ = 0;
    int contacts_ = 0;
    bool gearSoft_ = false;  // the next contact bounces
    double exitAlong_ = 0;
    Vec2 taxiStart_;
    int taxiLeg_ = 0;
    double turnTarget_ = 0;  // plane bearing a turn ends on
    double enginesOffAt_ = -1;
    bool finished_ = false;
};

}  // namespace scenario
