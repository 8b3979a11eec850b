// The flight phase's transition rules as a table: from a phase and the values
// of one update to the next phase, and which changes end a recording.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "analysis/FlightPhase.h"

namespace {

struct Row {
    const char* what;
    PhaseEnum from;
    double heightFt;
    double onGround;
    double groundSpeedKn;
    double engine;
    int taxiSpeedKn;
    PhaseEnum to;
};

const double kNaN = std::nan("");

const Row kRows[] = {
    // Take-off roll and climb: nothing is recorded below 100 ft.
    {"take-off roll", DEP, 0, 1, 120, 1, 30, DEP},
    {"lifting off", DEP, 60, 0, 150, 1, 30, DEP},
    {"at 100 ft", DEP, 100, 0, 150, 1, 30, DEP},
    {"above 100 ft", DEP, 100.01, 0, 150, 1, 30, FLIGHT},
    {"climbing past 5000 ft", FLIGHT, 5000.01, 0, 250, 1, 30, HIGH},
    {"at 5000 ft", HIGH, 5000, 0, 250, 1, 30, FLIGHT},
    {"straight from DEP above 5000 ft", DEP, 6000, 0, 250, 1, 30, HIGH},
    // Landing.
    {"low, in the air", FLIGHT, 20, 0, 140, 1, 30, FLIGHT},
    {"ground contact", FLIGHT, 3, 1, 140, 1, 30, ROLLOUT},
    {"contact at 150 ft stays FLIGHT", FLIGHT, 150, 1, 140, 1, 30, FLIGHT},
    {"rollout at 29 kn with 30 kn taxi speed", ROLLOUT, 0, 1, 29, 1, 30, ROLLOUT},
    {"rollout below 29 kn", ROLLOUT, 0, 1, 28.99, 1, 30, TAXI},
    {"taxi speed 12 kn: 11 kn is not below", ROLLOUT, 0, 1, 11, 1, 12, ROLLOUT},
    {"taxi speed 12 kn: 10.9 kn", ROLLOUT, 0, 1, 10.9, 1, 12, TAXI},
    // A profile's taxi speed is read unbounded: its extremes leave the limit where it is.
    {"the least taxi speed a profile holds: nothing is below it", ROLLOUT, 0, 1, 0, 1, INT_MIN, ROLLOUT},
    {"the greatest taxi speed a profile holds", ROLLOUT, 0, 1, 2147483645.0, 1, INT_MAX, TAXI},
    {"go-around from the rollout at 101 ft", ROLLOUT, 101, 0, 140, 1, 30, FLIGHT},
    {"rollout jumping above 5000 ft", ROLLOUT, 6000, 0, 140, 1, 30, HIGH},
    // Taxi in and parking.
    {"taxiing, engine running", TAXI, 0, 1, 0.5, 1, 30, TAXI},
    {"stopped, engine off", TAXI, 0, 1, 0.5, 0, 30, GATE},
    {"engine off, still rolling at 1 kn", TAXI, 0, 1, 1.0, 0, 30, TAXI},
    {"parked", GATE, 0, 1, 0, 0, 30, GATE},
    {"engine started at the gate", GATE, 0, 1, 0, 1, 30, DEP},
    {"pushed at 1 kn", GATE, 0, 1, 1.0, 0, 30, GATE},
    {"pushed above 1 kn", GATE, 0, 1, 1.01, 0, 30, DEP},
    {"taxiing climbs above 100 ft", TAXI, 200, 0, 140, 1, 30, FLIGHT},
    // HIGH is left only between 100 and 5000 ft.
    {"HIGH dropping to 50 ft", HIGH, 50, 1, 0, 1, 30, HIGH},
    // A height that is not a number counts as near the ground.
    {"height not a number, contact", FLIGHT, kNaN, 1, 140, 1, 30, ROLLOUT},
    {"height not a number, DEP", DEP, kNaN, 0, 140, 1, 30, DEP},
    // DISABLED stays, whatever the values.
    {"disabled, high", DISABLED, 6000, 0, 250, 1, 30, DISABLED},
    {"disabled, climbing", DISABLED, 500, 0, 150, 1, 30, DISABLED},
    {"disabled, parked", DISABLED, 0, 1, 0, 0, 30, DISABLED},
};

}  // namespace

TEST(FlightPhaseRules, FirstRuleThatAppliesGivesTheNextPhase) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        PhaseInputs in;
        in.heightAglFt = r.heightFt;
        in.onGround = r.onGround;
        in.groundSpeedKn = r.groundSpeedKn;
        in.firstEngine = r.engine;
        in.taxiSpeedKn = r.taxiSpeedKn;
        EXPECT_STREQ(phaseText(nextPhase(r.from, in)), phaseText(r.to));
        EXPECT_EQ(nextPhase(r.from, in), r.to);
    }
}

TEST(FlightPhaseRules, OnlyTaxiAndLeavingTheRolloutForFlightEndARecording) {
    const struct {
        PhaseEnum from, to;
        bool ends;
    } rows[] = {
        {ROLLOUT, TAXI, true},  {ROLLOUT, FLIGHT, true}, {FLIGHT, ROLLOUT, false},
        {DEP, FLIGHT, false},   {HIGH, FLIGHT, false},   {ROLLOUT, HIGH, false},
        {TAXI, GATE, false},    {GATE, DEP, false},      {TAXI, FLIGHT, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(endsRecording(r.from, r.to), r.ends) << phaseText(r.from) << " -> " << phaseText(r.to);
}

TEST(FlightPhaseRules, TextsOfEveryValue) {
    const char* const texts[] = {"DEP", "FLIGHT", "HIGH", "ROLLOUT", "TAXI", "GATE", "GATE", "ERROR", "ERROR"};
    for (int value = 0; value <= 8; ++value)
        EXPECT_STREQ(phaseText(static_cast<PhaseEnum>(value)), texts[value]) << value;
}
