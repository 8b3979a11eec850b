/*
 * Advances the flight phase once per recorder loop: update reads four values from the recorder's
 * live snapshot plus the profile's taxi speed, and nextPhase picks the next phase. onPhaseChange
 * stores it, logs it and ends the current tape when endsRecording says so. A DISABLED phase stays
 * until setDisabled.
 */
#include "analysis/Phase.h"

#include <string>

#include "analysis/Recorder.h"
#include "core/AllDref.h"
#include "core/Log.h"
#include "rules/AircraftConfig.h"

Phase* Phase::Instance() {
    static Phase instance;
    return &instance;
}

void Phase::update() {
    if (phase == DISABLED) return;
    AllDref& live = Recorder::Instance()->liveSnapshot;
    const auto value = [&live](const char* name) { return live.getAdditional(name, false).val(); };
    PhaseInputs in;
    in.heightAglFt = value("kelvo/glideward/position/altitude_agl_ft");
    in.onGround = value("sim/flightmodel/failures/onground_any");
    in.groundSpeedKn = value("kelvo/glideward/position/groundspeed_kn");
    in.firstEngine = value("sim/flightmodel/engine/ENGN_running");
    in.taxiSpeedKn = AircraftConfig::Instance()->taxiSpeed;
    onPhaseChange(nextPhase(phase, in));
}

void Phase::onPhaseChange(PhaseEnum next) {
    if (next == phase) return;
    const PhaseEnum old = phase;
    // Stored first: the recorder's loop sees the new phase in this same call.
    phase = next;
    const std::string line = std::string("Phase change: ") + getString(old) + " -> " + getString(next);
    Log(DEBUG, "%s", line.c_str());
    // Only entering TAXI, or going from ROLLOUT back to FLIGHT, ends the tape; FLIGHT to ROLLOUT
    // keeps recording.
    if (endsRecording(old, next)) Recorder::Instance()->onRecordingEnd();
}
