// What really happened in a scenario flight, measured from its frames with the
// definitions the plug-in's landing analysis uses: touchdown rate and G over
// the 1.5 s after contact, distances along the runway past the threshold,
// centre-line offsets negative left.
#pragma once
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

#include "tools/scenario/Flight.h"
#include "tools/scenario/State.h"

namespace scenario {

struct TouchdownTruth {
    double time = 0;
    LatLon position;
    double thresholdM = 0;
    double centerlineM = 0;
    double vsFpm = 0;      // most negative vertical speed from contact to 1.5 s after
    double vsAtContactFpm = 0;  // the frame before contact: the descent the wheels met
    double gLoad = 0;      // greatest load factor in the same window
    double indicatedKn = 0;  // the frame before contact, as the analysis takes it
    double bankDeg = 0;
    double pitchDeg = 0;
    double sideslipDeg = 0;
    double headingTrue = 0;
    double trackTrue = 0;
};

struct RolloutTruth {
    double endTime = 0;             // last frame above the taxi speed + 1 kn
    LatLon endPosition;             // there
    double endThresholdM = 0;       // past the threshold there
    double endCenterlineM = 0;
    double rollDistanceM = 0;       // from the first touchdown to the end
    double landingDistance50M = 0;  // from the last frame above 50 ft to the end
    double remainingM = 0;          // usable length less the distance past the threshold at the end
    double maxCenterlineM = 0;      // greatest |offset| from the last touchdown to the end
};

struct Truth {
    std::vector<TouchdownTruth> touchdowns;
    std::optional<double> crossingHeightFt;  // over the threshold (nearest frame within 999 m)
    std::optional<RolloutTruth> rollout;
    bool airborneAfterTouchdown = false;  // touch-and-go
    double minAglFt = 0;
    double endTime = 0;
    // The simulator's clock at the flight's first frame: the plug-in's UTC
    // times are that much past the flight's times.
    double simulatorTimeAtStart = 0;
};

// The taxi speed of the default aircraft profile: the rollout ends when the
// ground speed falls below it.
constexpr double kProfileTaxiSpeedKn = 30;

// Collects the frames of one flight.
class TruthRecorder {
public:
    void add(const State& state) { frames_.push_back(state); }
    const std::vector<State>& frames() const { return frames_; }
    Truth measure(const Flight& flight, double taxiSpeedKn = kProfileTaxiSpeedKn) const;

private:
    std::vector<State> frames_;
};

// truth.json: the scenario, the runway and approach aid, wind, and the truth.
nlohmann::ordered_json truthJson(const Flight& flight, const FlightOptions& options, double dt, const Truth& truth);

}  // namespace scenario
