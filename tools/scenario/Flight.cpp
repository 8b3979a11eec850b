// The scenario flight model. One frame: guidance sets the accelerations of the
// segment, the velocity is updated, the position and altitude integrate it,
// and the derived values (load factor, attitude, air data, radios) are taken
// from the velocity change of that frame.
#include "tools/scenario/Flight.h"

#include <algorithm>
#include <cmath>

namespace scenario {
namespace {

// Speeds, knots.
constexpr double kApproachKn = 138;
constexpr double kInitialExtraKn = 22;  // faster at the start of a long final
constexpr double kExitKn = 18;
constexpr double kTaxiKn = 15;
constexpr double kTaxiTurnKn = 10;
constexpr double kRotateKn = 135;
constexpr double kClimbKn = 150;
// A fast approach starts slowing down this far before the threshold (about
// 500 ft up on a 3 degree path), and is back near the approach speed at the flare.
constexpr double kSlowDownBeforeM = 2800;

// Heights, metres.
constexpr double kDecrabHeightM = 15 * kMetresPerFoot;
constexpr double kClimbTargetM = 2000 * kMetresPerFoot;

constexpr double kMassKg = 65000;
constexpr double kAlphaAtApproachDeg = 5.0;
constexpr double kVariationDeg = -2.0;  // 2 degrees east
// Receiver scales: 2.5 dots are 2.5 degrees off the course, 0.7 off the glide path.
constexpr double kLocDegPerDot = 1.0;
constexpr double kGsDegPerDot = 0.28;
constexpr double kMaxDots = 2.5;

constexpr double kClimbSeconds = 60;
// The longest step of the gear's spring and damper, seconds.
constexpr double kGearStepSeconds = 0.02;
constexpr double kLongestFlightSeconds = 1800;

double clampTo(double x, double lo, double hi) { return std::min(hi, std::max(lo, x)); }

// First-order lag of `value` towards `target` with time constant tau, exact for any dt.
double lag(double value, double target, double tau, double dt) {
    return value + (target - value) * (1.0 - std::exp(-dt / tau));
}

// `value` moved towards `target` by at most rate * dt.
double towards(double value, double target, double rate, double dt) {
    const double step = rate * dt;
    if (value < target) return std::min(target, value + step);
    return std::max(target, value - step);
}

bool isGroundSegment(Segment s) {
    switch (s) {
    case Segment::Contact:
    case Segment::Rollout:
    case Segment::ExitTurn:
    case Segment::Taxi:
    case Segment::TaxiTurn:
    case Segment::Stopping:
    case Segment::Parked:
    case Segment::TakeoffRoll:
        return true;
    default:
        return false;
    }
}

}  // namespace

const char* segmentName(Segment segment) {
    switch (segment) {
    case Segment::Approach: return "approach";
    case Segment::Flare: return "flare";
    case Segment::Contact: return "contact";
    case Segment::Bounce: return "bounce";
    case Segment::Rollout: return "rollout";
    case Segment::ExitTurn: return "exit";
    case Segment::Taxi: return "taxi";
    case Segment::TaxiTurn: return "taxi turn";
    case Segment::Stopping: return "stopping";
    case Segment::Parked: return "parked";
    case Segment::TakeoffRoll: return "take-off roll";
    case Segment::Climb: return "climb";
    }
    return "?";
}

Flight::Flight(const Runway& runway, const std::optional<ApproachAid>& aid, const FlightOptions& options)
    : runway_(runway),
      aid_(aid),
      options_(options),
      kind_(info(options.kind)),
      random_(options.seed * 0x2545F4914F6CDD1Dull + static_cast<std::uint64_t>(options.kind)),
      frame_(runway.begin) {
    const Vec2 endPoint = frame_.toPlane(runway.end);
    lengthM_ = length(endPoint);
    along_ = (1.0 / lengthM_) * endPoint;
    right_ = {along_.n, -along_.e};
    runwayBearing_ = bearingOf(along_);
    elevationM_ = runway.elevationFt * kMetresPerFoot;
    aimElevationM_ = elevationM_;
    tuned_ = kind_.tunesIls && aid_.has_value();

    if (aid_) {
        locPoint_ = frame_.toPlane(aid_->loc.position);
        const double convergence =
            foldDegrees(frame_.trueBearingAt(aid_->loc.position, aid_->loc.courseTrue) - aid_->loc.courseTrue);
        locPlaneCourse_ = wrapDegrees(aid_->loc.courseTrue - convergence);
        if (aid_->gs) {
            gsPoint_ = frame_.toPlane(aid_->gs->position);
            if (tuned_) {
                // The glide path meets the ground abeam the antenna.
                aimAlong_ = alongOf(gsPoint_);
                aimElevationM_ = aid_->gs->elevationFt * kMetresPerFoot;
                pathAngleDeg_ = clampTo(aid_->gs->angleDeg, 2.5, 4.5);
            }
        }
    }

    // Every draw happens in this order whatever the scenario, so a seed means
    // the same wind and wander in each of them.
    const int windSide = random_.coin() ? 1 : -1;
    const double crossOffset = random_.uniform(-10, 10);
    const double crossSpeed = random_.uniform(15, 22);
    const double lightOffset = random_.uniform(-60, 60);
    const double lightSpeed = random_.uniform(2, 10);
    wanderLateralM_ = random_.uniform(8, 20);
    wanderLateralPeriod_ = random_.uniform(60, 120);
    wanderLateralPhase_ = random_.uniform(0, 2 * kPi);
    wanderVerticalM_ = random_.uniform(3, 8);
    wanderVerticalPeriod_ = random_.uniform(40, 90);
    wanderVerticalPhase_ = random_.uniform(0, 2 * kPi);
    const double offsetOnRunway = random_.uniform(-2, 2);
    const double drift = random_.uniform(1.5, 3.5);
    const double sink = random_.uniform(0.6, 1.1);
    const double flareFt = random_.uniform(28, 34);
    turnSide_ = random_.coin() ? 1 : -1;

    if (kind_.strongCrosswind) {
        windFromPlane_ = wrapDegrees(runwayBearing_ + windSide * 90 + crossOffset);
        windSpeed_ = crossSpeed * kMpsPerKnot;
        touchdownRightM_ = -windSide * drift;  // drifts downwind
        touchdownSinkMps_ = std::min(sink, 1.0);
    } else {
        windFromPlane_ = wrapDegrees(runwayBearing_ + lightOffset);
        windSpeed_ = lightSpeed * kMpsPerKnot;
        touchdownRightM_ = offsetOnRunway;
        touchdownSinkMps_ = sink;
    }
    flareHeightM_ = flareFt * kMetresPerFoot;
    if (kind_.firmBounce) {
        // A late flare and a firm, springy contact.
        flareHeightM_ = 12 * kMetresPerFoot;
        touchdownSinkMps_ = 2.8;
        gearSoft_ = true;
    }

    // First frame: on the extended centre line (plus the wander), on the path.
    const double distance = options.startDistanceNm.value_or(kind_.startDistanceNm) * kMetresPerNm;
    const double startAlong = -distance;
    indicatedKn_ = approachSpeedKn(distance);
    track_ = runwayBearing_;
    heading_ = track_;
    const double fade = clampTo((distance - 1500) / 6000, 0, 1);
    position_ = pointOf(startAlong, wanderLateralM_ * std::sin(wanderLateralPhase_) * fade + touchdownRightM_ * (1 - fade));
    state_.altitudeMslM = glidePathAltitude(startAlong) + wanderVerticalM_ * std::sin(wanderVerticalPhase_) * fade;
    const double tas = indicatedKn_ * kMpsPerKnot / std::sqrt(densityRatio(state_.altitudeMslM));
    const Vec2 w = windVector();
    const double wCross = dot(w, right_);
    groundspeed_ = std::sqrt(std::max(tas * tas - wCross * wCross, 1.0)) + dot(w, along_);
    state_.verticalSpeedMps = -groundspeed_ * std::tan(pathAngleDeg_ * kDegToRad);
    climbRate_ = state_.verticalSpeedMps;
    const double crab = std::asin(clampTo(-wCross / tas, -0.9, 0.9)) * kRadToDeg;
    heading_ = wrapDegrees(track_ + crab);
    pitch_ = state_.verticalSpeedMps / groundspeed_ * kRadToDeg + kAlphaAtApproachDeg;
    state_.segment = Segment::Approach;
    finishState(groundspeed_ * unitOfBearing(track_), state_.verticalSpeedMps, 1.0);
}

double Flight::approachSpeedKn(double distance) const {
    const double fast = distance > kSlowDownBeforeM ? kind_.fastExtraKn : 0;
    return kApproachKn + fast + kInitialExtraKn * clampTo((distance - 7400) / 7400, 0, 1);
}

double Flight::runwayHeadingTrue() const {
    return frame_.trueBearingAt(runway_.begin, runwayBearing_);
}

Vec2 Flight::pointOf(double along, double right) const {
    return (along + runway_.displacedM) * along_ + right * right_;
}
double Flight::alongOf(Vec2 p) const { return dot(p, along_) - runway_.displacedM; }
double Flight::rightOf(Vec2 p) const { return dot(p, right_); }

double Flight::terrainAt(double along) const {
    // Flat around the airport; gentle hills under the outer part of the final,
    // so that heights above ground and above the sea differ there.
    const double x = -along - 2500;
    if (x <= 0) return elevationM_;
    return elevationM_ + 9.0 * (1.0 - std::cos(2 * kPi * x / 6000));
}

double Flight::glidePathAltitude(double along) const {
    return aimElevationM_ + std::tan(pathAngleDeg_ * kDegToRad) * (aimAlong_ - along);
}

Vec2 Flight::windVector() const { return (-windSpeed_) * unitOfBearing(windFromPlane_); }

double Flight::densityRatio(double altitudeM) const {
    return std::pow(std::max(0.1, 1.0 - 2.25577e-5 * altitudeM), 4.2559);
}

// The segment's start time is taken by step() once the frame's time is known.
void Flight::enter(Segment segment) { state_.segment = segment; }

void Flight::step(double dt) {
    if (finished_ || dt <= 0) return;
    const Vec2 previousVelocity = groundspeed_ * unitOfBearing(track_);
    const double previousVs = state_.verticalSpeedMps;
    const double previousAltitude = state_.altitudeMslM;
    const Segment before = state_.segment;
    if (isGroundSegment(state_.segment))
        onGround(dt);
    else
        airborne(dt);
    // The frame's mean vertical speed, of which the altitude is the integral;
    // within the frame the gear may have moved in shorter steps.
    state_.verticalSpeedMps = (state_.altitudeMslM - previousAltitude) / dt;
    state_.time += dt;
    if (state_.segment != before) segmentStart_ = state_.time;
    finishState(previousVelocity, previousVs, dt);
    if (state_.time >= kLongestFlightSeconds) finished_ = true;
}

void Flight::airborne(double dt) {
    const double t = state_.time;
    const double along = alongOf(position_);
    const double distance = -along;
    const double agl = state_.altitudeMslM - terrainAt(along);
    double& vz = climbRate_;
    const double fade = clampTo((distance - 1500) / 6000, 0, 1);

    switch (state_.segment) {
    case Segment::Approach: {
        indicatedKn_ = towards(indicatedKn_, approachSpeedKn(distance), 0.7, dt);
        const double wander =
            wanderVerticalM_ * std::sin(2 * kPi * t / wanderVerticalPeriod_ + wanderVerticalPhase_) * fade;
        const double pathRate = -groundspeed_ * std::tan(pathAngleDeg_ * kDegToRad);
        const double command = clampTo(pathRate + (glidePathAltitude(along) + wander - state_.altitudeMslM) / 6, -8, 3);
        vz = lag(vz, command, 1.5, dt);
        break;
    }
    case Segment::Flare:
        indicatedKn_ = towards(indicatedKn_, 0, 1.2, dt);
        vz = lag(vz, -std::max(agl, 0.0) / flareTau_ - touchdownSinkMps_, 0.5, dt);
        break;
    case Segment::Bounce:
        indicatedKn_ = towards(indicatedKn_, 0, 1.5, dt);
        vz -= 1.2 * dt;  // lift a little short of the weight
        break;
    default: {  // Climb
        indicatedKn_ = towards(indicatedKn_, kClimbKn, 1.5, dt);
        const double command = clampTo((elevationM_ + kClimbTargetM - state_.altitudeMslM) / 8, -3, 9);
        vz = lag(vz, command, 2.5, dt);
        break;
    }
    }

    // Lateral guidance: a bank towards the wanted offset from the centre line.
    double wanted = 0;
    if (state_.segment != Segment::Climb)
        wanted = wanderLateralM_ * std::sin(2 * kPi * t / wanderLateralPeriod_ + wanderLateralPhase_) * fade +
                 touchdownRightM_ * (1 - fade);
    const double error = rightOf(position_) - wanted;
    const double errorRate = groundspeed_ * std::sin((track_ - runwayBearing_) * kDegToRad);
    lateralAccel_ = lag(lateralAccel_, clampTo(-0.0225 * error - 0.27 * errorRate, -2.5, 2.5), 1.0, dt);
    track_ = wrapDegrees(track_ + lateralAccel_ / std::max(groundspeed_, 20.0) * dt * kRadToDeg);

    // Air data and wind give the ground speed along the track and the crab.
    const double tas = indicatedKn_ * kMpsPerKnot / std::sqrt(densityRatio(state_.altitudeMslM));
    const double horizontalTas = std::sqrt(std::max(tas * tas - vz * vz, 1.0));
    const Vec2 u = unitOfBearing(track_);
    const Vec2 r = {u.n, -u.e};
    const Vec2 w = windVector();
    const double crab = std::asin(clampTo(-dot(w, r) / horizontalTas, -0.9, 0.9)) * kRadToDeg;
    groundspeed_ = horizontalTas * std::cos(crab * kDegToRad) + dot(w, u);

    // How far the crab has been taken out: fully at the touchdown, and kept
    // out for a few seconds after a lift-off.
    double decrab = 0;
    if (state_.segment == Segment::Flare) decrab = clampTo(1 - agl / kDecrabHeightM, 0, 1);
    if (state_.segment == Segment::Bounce) decrab = 1;
    if (state_.segment == Segment::Climb && climbFromGround_) decrab = clampTo(1 - (t - segmentStart_) / 5, 0, 1);
    heading_ = wrapDegrees(track_ + crab * (1 - decrab));
    wingLow_ = 0.4 * crab * decrab;

    position_ = position_ + dt * (groundspeed_ * u);
    state_.altitudeMslM += vz * dt;

    const double newAgl = state_.altitudeMslM - terrainAt(alongOf(position_));
    switch (state_.segment) {
    case Segment::Approach:
        if (kind_.goAroundFt > 0 && newAgl <= kind_.goAroundFt * kMetresPerFoot) {
            enter(Segment::Climb);
        } else if (kind_.goAroundFt == 0 && newAgl <= flareHeightM_) {
            flareTau_ = flareHeightM_ / std::max(-vz - touchdownSinkMps_, 0.5);
            enter(Segment::Flare);
        }
        break;
    case Segment::Flare:
    case Segment::Bounce:
        if (newAgl <= 0) {
            // From the moment the wheels met the ground the gear carries the
            // aircraft for the rest of the frame.
            const double onGround = vz < 0 ? std::min(dt, newAgl / vz) : 0.0;
            state_.altitudeMslM -= vz * onGround;
            gearSteps(onGround, terrainAt(alongOf(position_)));
            ++contacts_;
            touchdownTime_ = t + dt;
            touchdownIndicated_ = indicatedKn_;
            touchdownPitch_ = pitch_;
            touchdownBank_ = state_.bankDeg;
            heading_ = track_;  // the wheels align the nose with the track
            enter(Segment::Contact);
        }
        break;
    default:
        if (t + dt - segmentStart_ >= kClimbSeconds) finished_ = true;
        break;
    }
}

void Flight::onGround(double dt) {
    const double t = state_.time;
    const double along = alongOf(position_);
    const double sinceTouchdown = t - touchdownTime_;

    // Vertical: the gear as a spring and damper about its static position, on
    // every frame on the ground, so the altitude never jumps.
    const bool liftOff = gearSteps(dt, terrainAt(along));
    if (state_.segment == Segment::Contact) {
        if (liftOff) {
            gearSoft_ = false;
            enter(Segment::Bounce);
        } else if (!gearSoft_ && sinceTouchdown + dt >= 2) {
            enter(Segment::Rollout);
        }
    }

    // Along the ground.
    const double exitSpeed = kExitKn * kMpsPerKnot;
    switch (state_.segment) {
    case Segment::Contact:
    case Segment::Rollout:
    case Segment::Bounce:  // the frame that leaves the ground keeps rolling
        if (kind_.takeOffAfterS > 0) {
            groundspeed_ = std::max(0.0, groundspeed_ - 0.3 * dt);
            if (state_.segment == Segment::Rollout && sinceTouchdown >= kind_.takeOffAfterS)
                enter(Segment::TakeoffRoll);
        } else {
            // Brakes and reversers come in over two seconds, one second after the contact.
            const double available = std::max(300.0, usableLengthM() - along - 600);
            const double decel = clampTo(touchdownIndicated_ * kMpsPerKnot * touchdownIndicated_ * kMpsPerKnot /
                                             (2 * available), 1.8, 3.5);
            const double ramp = clampTo((sinceTouchdown - 1) / 2, 0, 1);
            groundspeed_ = std::max(exitSpeed, groundspeed_ - decel * ramp * dt);
            if (state_.segment == Segment::Rollout && groundspeed_ <= exitSpeed && exitAlong_ == 0)
                exitAlong_ = std::max(along, std::min(along + 60, usableLengthM() - 100));
            if (state_.segment == Segment::Rollout && exitAlong_ != 0 && along >= exitAlong_) {
                turnTarget_ = wrapDegrees(runwayBearing_ + turnSide_ * 90);
                enter(Segment::ExitTurn);
            }
        }
        break;
    case Segment::ExitTurn:
    case Segment::TaxiTurn: {
        const double speed = (state_.segment == Segment::ExitTurn ? kExitKn : kTaxiTurnKn) * kMpsPerKnot;
        const double radius = state_.segment == Segment::ExitTurn ? 50 : 40;
        groundspeed_ = towards(groundspeed_, speed, 1.0, dt);
        const double left = foldDegrees(turnTarget_ - track_);
        const double turn = groundspeed_ / radius * dt * kRadToDeg;
        if (std::fabs(left) <= turn) {
            track_ = turnTarget_;
            taxiStart_ = position_;
            ++taxiLeg_;
            enter(Segment::Taxi);
        } else {
            track_ = wrapDegrees(track_ + (left > 0 ? turn : -turn));
        }
        break;
    }
    case Segment::Taxi: {
        groundspeed_ = towards(groundspeed_, kTaxiKn * kMpsPerKnot, 0.5, dt);
        const std::vector<double>& legs = kind_.taxiLegsM;
        const std::size_t leg = std::min(static_cast<std::size_t>(taxiLeg_), legs.size()) - 1;
        if (length(position_ - taxiStart_) >= legs[leg]) {
            if (leg + 1 < legs.size()) {
                turnTarget_ = wrapDegrees(track_ - turnSide_ * 90);
                enter(Segment::TaxiTurn);
            } else {
                enter(Segment::Stopping);
            }
        }
        break;
    }
    case Segment::Stopping:
        groundspeed_ = std::max(0.0, groundspeed_ - 1.0 * dt);
        if (groundspeed_ == 0) {
            if (kind_.enginesOffAfterS >= 0) enginesOffAt_ = t + dt + kind_.enginesOffAfterS;
            enter(Segment::Parked);
        }
        break;
    case Segment::Parked:
        groundspeed_ = 0;
        if (enginesOffAt_ >= 0 && t + dt >= enginesOffAt_) state_.enginesRunning = false;
        if (t + dt - segmentStart_ >= kind_.parkedSeconds) finished_ = true;
        break;
    case Segment::TakeoffRoll:
        groundspeed_ += 2.2 * dt;
        break;
    default:
        break;
    }

    // Steering on the runway: back to the centre line after the touchdown.
    const bool onRunway = state_.segment == Segment::Contact || state_.segment == Segment::Rollout ||
                          state_.segment == Segment::TakeoffRoll || state_.segment == Segment::Bounce;
    if (onRunway) {
        const double wanted = touchdownRightM_ * std::exp(-std::max(0.0, sinceTouchdown) / 12);
        const double error = rightOf(position_) - wanted;
        const double errorRate = groundspeed_ * std::sin((track_ - runwayBearing_) * kDegToRad);
        lateralAccel_ = lag(lateralAccel_, clampTo(-0.06 * error - 0.5 * errorRate, -1.5, 1.5), 0.5, dt);
        track_ = wrapDegrees(track_ + lateralAccel_ / std::max(groundspeed_, 3.0) * dt * kRadToDeg);
    }
    heading_ = track_;
    wingLow_ = 0;

    // Attitude: the nose comes down after the contact, the wing-low levels out;
    // a touch-and-go rotates again at the rotation speed.
    if (state_.segment == Segment::TakeoffRoll) {
        if (indicatedKn_ >= kRotateKn) pitch_ += 3.0 * dt;
        if (pitch_ >= 8.0) {
            climbFromGround_ = true;
            enter(Segment::Climb);
        }
    } else if (touchdownTime_ >= 0) {
        pitch_ = std::max(0.0, touchdownPitch_ - 1.5 * std::max(0.0, sinceTouchdown + dt - 1));
    }
    groundBank_ = touchdownBank_ * std::exp(-std::max(0.0, sinceTouchdown + dt) / 1.0);

    position_ = position_ + dt * (groundspeed_ * unitOfBearing(track_));
}

bool Flight::gearSteps(double duration, double ground) {
    if (duration <= 0) return false;
    const double zeta = gearSoft_ ? 0.15 : 1.0;
    const double omega = gearSoft_ ? 5.0 : 1.8;
    const int steps = std::max(1, static_cast<int>(std::ceil(duration / kGearStepSeconds - 1e-9)));
    const double h = duration / steps;
    for (int i = 0; i < steps; ++i) {
        const double z = state_.altitudeMslM - ground;
        climbRate_ += (-2 * zeta * omega * climbRate_ - omega * omega * z) * h;
        state_.altitudeMslM += climbRate_ * h;
        // A springy gear that has pushed the wheels off the ground lets go:
        // the rest of the time is flown at the speed it gave.
        if (gearSoft_ && state_.altitudeMslM - ground >= 0 && climbRate_ > 0) {
            state_.altitudeMslM += climbRate_ * (duration - (i + 1) * h);
            return true;
        }
    }
    return false;
}

void Flight::finishState(Vec2 previousVelocity, double previousVs, double dt) {
    State& s = state_;
    const double along = alongOf(position_);
    s.position = frame_.toLatLon(position_);
    s.terrainM = terrainAt(along);
    s.aglM = s.altitudeMslM - s.terrainM;
    s.centerlineM = rightOf(position_);
    s.thresholdM = along;
    s.onGround = isGroundSegment(s.segment);
    s.groundspeedMps = groundspeed_;

    const Vec2 velocity = groundspeed_ * unitOfBearing(track_);
    const Vec2 air = velocity - windVector();
    s.trueAirspeedMps = std::sqrt(dot(air, air) + s.verticalSpeedMps * s.verticalSpeedMps);
    const double sigmaRoot = std::sqrt(densityRatio(s.altitudeMslM));
    if (s.onGround) indicatedKn_ = s.trueAirspeedMps * sigmaRoot / kMpsPerKnot;
    s.indicatedKn = indicatedKn_;

    // Acceleration of this frame, and from it bank and load factor.
    const Vec2 accel = (1.0 / dt) * (velocity - previousVelocity);
    const double verticalAccel = (s.verticalSpeedMps - previousVs) / dt;
    const Vec2 noseRight = {std::cos(heading_ * kDegToRad), -std::sin(heading_ * kDegToRad)};
    if (s.onGround) {
        s.bankDeg = groundBank_;
    } else {
        const double turnBank = std::atan2(dot(accel, noseRight), kGravity + verticalAccel) * kRadToDeg;
        s.bankDeg = turnBank + wingLow_;
        const double horizontalAir = std::max(length(air), 1.0);
        const double gamma = std::atan2(s.verticalSpeedMps, horizontalAir) * kRadToDeg;
        const double loadForAlpha = clampTo(s.gLoad, 0.5, 2.0);
        const double alpha = clampTo(
            kAlphaAtApproachDeg * loadForAlpha * std::pow(kApproachKn / std::max(indicatedKn_, 60.0), 2), -2, 14);
        pitch_ = lag(pitch_, gamma + alpha, 0.8, dt);
    }
    s.pitchDeg = pitch_;

    const double psi = heading_ * kDegToRad, theta = s.pitchDeg * kDegToRad, phi = s.bankDeg * kDegToRad;
    // The aircraft's vertical axis in east, north, up: pitched, then banked.
    const double up0[3] = {-std::sin(psi) * std::sin(theta), -std::cos(psi) * std::sin(theta), std::cos(theta)};
    const double r0[3] = {std::cos(psi), -std::sin(psi), 0};
    const double up[3] = {std::cos(phi) * up0[0] + std::sin(phi) * r0[0], std::cos(phi) * up0[1] + std::sin(phi) * r0[1],
                          std::cos(phi) * up0[2]};
    s.gLoad = accel.e / kGravity * up[0] + accel.n / kGravity * up[1] + (verticalAccel / kGravity + 1) * up[2];

    s.gearForceN = 0;
    if (s.onGround) {
        double liftShare = 0;
        if (s.segment == Segment::TakeoffRoll)
            liftShare = 0.9 * std::pow(s.indicatedKn / kRotateKn, 2);
        else if (touchdownTime_ >= 0 && touchdownIndicated_ > 0)  // ground spoilers dump the lift
            liftShare = std::pow(s.indicatedKn / touchdownIndicated_, 2) * std::exp(-(s.time - touchdownTime_) / 1.5);
        s.gearForceN = std::max(0.0, kMassKg * (kGravity * (1 - std::min(liftShare, 1.0)) + verticalAccel));
    }

    s.sideslipDeg = length(air) > 0.5 ? foldDegrees(bearingOf(air) - heading_) : 0;
    s.trackTrue = frame_.trueBearingAt(s.position, track_);
    s.headingTrue = frame_.trueBearingAt(s.position, heading_);
    s.magneticVariation = kVariationDeg;
    s.windFromTrue = frame_.trueBearingAt(s.position, windFromPlane_);
    s.windSpeedMps = windSpeed_;
    radios();
}

void Flight::radios() {
    State& s = state_;
    s.nav1Freq = tuned_ ? aid_->loc.freq : 0;
    s.nav1CourseMag = tuned_ ? wrapDegrees(aid_->loc.courseTrue + kVariationDeg) : 0;
    s.hdefDots = 0;
    s.vdefDots = 0;
    if (!tuned_) return;
    const Vec2 course = unitOfBearing(locPlaneCourse_);
    const Vec2 courseRight = {course.n, -course.e};
    // Angle off the course, seen from the localizer antenna.
    const Vec2 fromLoc = position_ - locPoint_;
    const double offCourse = std::atan2(dot(fromLoc, courseRight), -dot(fromLoc, course)) * kRadToDeg;
    s.hdefDots = clampTo(-offCourse / kLocDegPerDot, -kMaxDots, kMaxDots);
    if (aid_->gs) {
        // Elevation angle above the glideslope antenna's ground, along the course.
        const double before = dot(gsPoint_ - position_, course);
        const double above = s.altitudeMslM - aid_->gs->elevationFt * kMetresPerFoot;
        const double elevation = std::atan2(above, before) * kRadToDeg;
        s.vdefDots = clampTo(-(elevation - aid_->gs->angleDeg) / kGsDegPerDot, -kMaxDots, kMaxDots);
    }
}

}  // namespace scenario
