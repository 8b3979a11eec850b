// Between the scenario's flight model and the simulator: the aircraft's state
// set into the simulator's datarefs every frame, and what the plug-in
// published about the runway and the approach aid read back.
#pragma once
#include <optional>
#include <string>

#include "simhost/Host.h"
#include "tools/scenario/State.h"

namespace fly {

// Defines the datarefs the flight model sets that the host does not define itself.
void defineExtraDataRefs(simhost::Host& host);
// Sets the simulator's datarefs to the aircraft's state.
void applyState(simhost::Host& host, const scenario::State& s);

// The aircraft held where `s` leaves it (before the flight while the plug-in
// loads its navigation data, after it while the analyses run): in place, in
// the same attitude and air, without any motion: no vertical speed, no
// groundspeed, and a load of 1 g.
scenario::State held(const scenario::State& s);

// A runway the plug-in published while the aircraft was in the air.
struct Sighting {
    std::string airport;  // empty: none
    std::string runway;
    double aglFt = 0;
    double verticalSpeedFpm = 0;

    bool seen() const { return !airport.empty(); }
    // Seen, and lower than `other` (or `other` was not seen).
    bool lowerThan(const Sighting& other) const { return seen() && (!other.seen() || aglFt < other.aglFt); }
};

// What the plug-in published about the runway and the approach aid.
struct Detected {
    std::string airport;  // on the runway
    std::string runway;
    std::string locIdent;  // on the approach
    int locFreq = 0;
    std::string locRunway;
    float gsAngle = 0;
    bool published = false;  // the plug-in publishes the runway datarefs at all
    // The aircraft's lowest point in the air, and the runway published where
    // it flew lowest with one published up to that point (on the approach)
    // and after it (only a go-around's climb may have one there).
    double lowestAglFt = -1;  // none
    Sighting onApproach;
    Sighting afterLowest;
    // The sink rate of the first touchdown as the plug-in's report takes it:
    // its steepest published vertical speed from the contact to the first
    // frame more than 1.5 s after it (fpm, negative descending). Unset
    // without a contact or without the published vertical speed.
    std::optional<double> sinkRateFpm;
    double firstContactS = -1;  // the flight's time; none yet
    bool sinkRateTaken = false;  // its window has passed
};

// Remembers what the plug-in published: the runway while the aircraft rolls
// on it and where the aircraft flew lowest with a runway published, before
// and after its lowest point (a go-around's runway), the approach aid during
// the approach, the vertical speed around the first contact.
void noteDetection(simhost::Host& host, const scenario::State& s, double halfWidth, Detected& d);

}  // namespace fly
