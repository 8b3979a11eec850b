// The flight phase of the aircraft, advanced by the recorder's loop from its
// live snapshot: parked, taxiing out, flying, high, rolling out, taxiing in.
// It tells the recorder when a recording ends. Simulator thread only.
#pragma once
#include "analysis/FlightPhase.h"

class Phase {
public:
    static Phase* Instance();
    Phase(const Phase&) = delete;
    Phase& operator=(const Phase&) = delete;

    PhaseEnum get() const { return phase; }
    static const char* getString(PhaseEnum value) { return phaseText(value); }

    // DISABLED (true) or DEP (false), without a log line or a phase change.
    void setDisabled(bool disabled) { phase = disabled ? DISABLED : DEP; }
    // Applies the transition rules once to the recorder's freshly refreshed
    // live snapshot.
    void update();
    // Moves to `next`: logs the change and ends the recording where a
    // landing or a touch-and-go is over. Nothing when the phase stays.
    void onPhaseChange(PhaseEnum next);

private:
    Phase() = default;

    PhaseEnum phase = DEP;
};
