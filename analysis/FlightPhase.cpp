#include "analysis/FlightPhase.h"

namespace {
constexpr double kHighAboveFt = 5000;
constexpr double kFlightAboveFt = 100;
constexpr double kStandstillKn = 1.0;
}  // namespace

const char* phaseText(PhaseEnum phase) {
    switch (phase) {
        case DEP:
            return "DEP";
        case FLIGHT:
            return "FLIGHT";
        case HIGH:
            return "HIGH";
        case ROLLOUT:
            return "ROLLOUT";
        case TAXI:
            return "TAXI";
        case GATE:
        case DISABLED:
            return "GATE";
    }
    return "ERROR";
}

PhaseEnum nextPhase(PhaseEnum current, const PhaseInputs& in) {
    if (current == DISABLED) return current;
    // Strict comparisons: a height that is not a number counts as on or near
    // the ground.
    if (in.heightAglFt > kHighAboveFt) return HIGH;
    if (in.heightAglFt > kFlightAboveFt) return FLIGHT;
    switch (current) {
        case FLIGHT:
            return in.onGround == 1 ? ROLLOUT : current;
        case ROLLOUT:
            // The profile's whole-knot taxi speed less one: 30 kn gives 29 kn.
            // Subtracted in double, exact for every int: a profile's taxi
            // speed is read unbounded.
            return in.groundSpeedKn < static_cast<double>(in.taxiSpeedKn) - 1 ? TAXI : current;
        case TAXI:
            return in.firstEngine == 0 && in.groundSpeedKn < kStandstillKn ? GATE : current;
        case GATE:
            return in.firstEngine == 1 || in.groundSpeedKn > kStandstillKn ? DEP : current;
        default:
            // DEP is left only by climbing, HIGH only by descending below 5000 ft.
            return current;
    }
}

bool endsRecording(PhaseEnum from, PhaseEnum to) {
    return to == TAXI || (to == FLIGHT && from == ROLLOUT);
}
