// The runway and approach aid a flight lands on, looked up in a simulator
// folder's navigation files with the plug-in's own readers.
#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/scenario/Airfield.h"
#include "tools/scenario/Scenario.h"

struct Apt_struct;
struct XPNavAid;

namespace fly {

struct Airfield {
    scenario::Runway runway;
    std::optional<scenario::ApproachAid> aid;  // the runway's localizer, with its glideslope for an ILS
};

struct Place {
    std::string airport;
    std::string runway;
};

// Where a scenario flies at the bundled fixture when no place is given: runway
// 27R of XGAA with its ILS, and for the localizer approach runway 22 of XGBB,
// whose localizer has no glideslope.
Place fixturePlace(scenario::Kind kind);

// The airport has no runway of the designator asked for.
struct UnknownRunway : std::runtime_error {
    UnknownRunway(const std::string& airport, const std::string& runway, const std::string& runways);
    std::string airport;  // as the navigation files write it
    std::string runway;   // as asked for
    std::string runways;  // the airport's own, "09L 27R 09R", or "" when it has none
    // "(runways: 09L 27R 09R)", or "(it has no runways)"
    std::string runwayList() const;
};

class NavigationData {
public:
    // Reads every airport file and the navaid file of the folder.
    explicit NavigationData(const std::filesystem::path& simRoot);
    ~NavigationData();

    // The airport's runway direction by its designator, with its approach aid;
    // code and designator in any case. Throws UnknownRunway, or another
    // std::runtime_error naming what is unknown (and what there is) or unusable.
    Airfield find(const std::string& icao, const std::string& runway) const;
    std::size_t airportCount() const;

private:
    struct Lists;
    Lists* lists_;
};

}  // namespace fly
