// The flight phases and the rules that move from one to the next, as functions
// of the values the phase machine reads; no simulator needed.
#pragma once

// The numbers are shown by the debug window and logged.
enum PhaseEnum : int { DEP = 0, FLIGHT = 1, HIGH = 2, ROLLOUT = 3, TAXI = 4, GATE = 5, DISABLED = 6 };

// The values one update of the phase reads.
struct PhaseInputs {
    double heightAglFt = 0;
    double onGround = 0;       // 1 when any gear is on the ground
    double groundSpeedKn = 0;
    double firstEngine = 0;    // 1 running, 0 stopped
    int taxiSpeedKn = 30;      // whole knots, from the aircraft profile
};

// "DEP" ... "GATE"; DISABLED reads "GATE", a value above 6 "ERROR".
const char* phaseText(PhaseEnum phase);

// The phase after one update from `current`; the first rule that applies wins.
PhaseEnum nextPhase(PhaseEnum current, const PhaseInputs& in);

// Whether the change from `from` to `to` ends a recording: entering TAXI, or
// a go-around or touch-and-go from ROLLOUT.
bool endsRecording(PhaseEnum from, PhaseEnum to);
