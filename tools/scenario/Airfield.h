// What a scenario flight needs to know of the runway it lands on and of the
// approach aid that serves it, as read from the simulator's navigation files.
#pragma once
#include <optional>
#include <string>

#include "tools/scenario/Geo.h"

namespace scenario {

// One landing direction: from the landing end `begin` towards `end`.
struct Runway {
    std::string airportIcao;
    std::string airportName;
    double elevationFt = 0;  // the airport's; the ground around the runway lies there
    std::string name;        // designator of the landing end, e.g. "27R"
    LatLon begin;
    LatLon end;
    double displacedM = 0;  // displaced threshold at `begin`
    double widthM = 45;
};

struct Localizer {
    int type = 4;  // 4 part of an ILS, 5 standalone
    std::string ident;
    int freq = 0;  // as the navaid file gives it: 10 kHz units (11030 = 110.30 MHz)
    double courseTrue = 0;
    LatLon position;
    double elevationFt = 0;
};

struct Glideslope {
    std::string ident;
    int freq = 0;
    double angleDeg = 3.0;
    LatLon position;
    double elevationFt = 0;  // the glide path starts at the antenna's ground
};

// The localizer of the runway and, for an ILS, its glideslope.
struct ApproachAid {
    Localizer loc;
    std::optional<Glideslope> gs;
    bool isIls() const { return gs.has_value(); }
};

}  // namespace scenario
