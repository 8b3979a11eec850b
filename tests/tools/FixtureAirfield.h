// The runway and approach aid a scenario flies at the fixture simulator
// folder, picked and read as the fly tool does.
#pragma once
#include "tools/fly/Airfields.h"

inline fly::Airfield fixtureAirfield(scenario::Kind kind) {
    const fly::Place place = fly::fixturePlace(kind);
    return fly::NavigationData(GW_FIXTURES_DIR "/sim").find(place.airport, place.runway);
}
