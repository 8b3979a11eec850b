// Between the scenario's flight model and the simulator: the aircraft's state
// set into the simulator's datarefs every frame, and what the plug-in
// published about the runway and the approach aid read back.
#pragma once
#include <string>

#include "simhost/Host.h"
#include "tools/scenario/State.h"

namespace fly {

// Defines the datarefs the flight model sets that the host does not define itself.
void defineExtraDataRefs(simhost::Host& host);
// Sets the simulator's datarefs to the aircraft's state.
void applyState(simhost::Host& host, const scenario::State& s);

// What the plug-in published about the runway and the approach aid.
struct Detected {
    std::string airport;  // on the runway
    std::string runway;
    std::string locIdent;  // on the approach
    int locFreq = 0;
    std::string locRunway;
    float gsAngle = 0;
    bool published = false;  // the plug-in publishes the runway datarefs at all
    // The runway published in the air where the aircraft flew lowest with one
    // published (a go-around's runway).
    double lowestAglFt = -1;  // none
    std::string lowestAirport;
    std::string lowestRunway;
};

// Remembers what the plug-in published: the runway while the aircraft rolls
// on it and where the aircraft flew lowest with a runway published (a
// go-around's runway), the approach aid during the approach.
void noteDetection(simhost::Host& host, const scenario::State& s, double halfWidth, Detected& d);

}  // namespace fly
