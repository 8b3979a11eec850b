// Looking up airports, runways and approach aids in the navigation files.
#include "tools/fly/Airfields.h"

#include <atomic>
#include <stdexcept>
#include <unordered_set>

#include "navdata/NavDataFiles.h"

namespace fly {

struct NavigationData::Lists {
    std::vector<Apt_struct> airports;
    std::vector<XPNavAid> navaids;
};

NavigationData::NavigationData(const std::filesystem::path& simRoot) : lists_(new Lists) {
    std::unordered_set<std::string> icaos;
    std::atomic<bool> firstAirportPending{true};
    const std::atomic<bool> stopRequested{false};
    AirportFileReader(lists_->airports, icaos, firstAirportPending, stopRequested, simRoot).readAll();
    NavaidFileReader(lists_->navaids, stopRequested, simRoot).readAll();
}

NavigationData::~NavigationData() { delete lists_; }

std::size_t NavigationData::airportCount() const { return lists_->airports.size(); }

Airfield NavigationData::find(const std::string& icao, const std::string& runwayName) const {
    const Apt_struct* airport = nullptr;
    for (const Apt_struct& a : lists_->airports) {
        if (a.icao == icao) {
            airport = &a;
            break;
        }
    }
    if (!airport) throw std::runtime_error("unknown airport " + icao + " (not in the folder's airport files)");
    const Rwy_struct* landing = nullptr;
    std::string names;
    for (const Rwy_struct& r : airport->runways) {
        if (r.begin.name == runwayName) landing = &r;
        names += (names.empty() ? "" : " ") + r.begin.name;
    }
    if (!landing)
        throw std::runtime_error("unknown runway " + runwayName + " at " + icao +
                                 (names.empty() ? " (it has no runways)" : " (runways: " + names + ")"));

    Airfield field;
    scenario::Runway& runway = field.runway;
    runway.airportIcao = airport->icao;
    runway.airportName = airport->name;
    runway.elevationFt = airport->elevation;
    runway.name = landing->begin.name;
    runway.begin = {landing->begin.lat, landing->begin.lon};
    runway.end = {landing->end.lat, landing->end.lon};
    runway.displacedM = std::max(0.0f, landing->begin.disp);
    runway.widthM = landing->width;

    // The runway's localizer (an ILS one first) and glideslope, by airport and runway.
    const XPNavAid* loc = nullptr;
    const XPNavAid* gs = nullptr;
    for (const XPNavAid& n : lists_->navaids) {
        if (n.icao != icao || n.runway != runwayName) continue;
        if (n.kind() == NavaidKind::Localizer && (!loc || (loc->type == 5 && n.type == 4))) loc = &n;
        if (n.kind() == NavaidKind::Glideslope && !gs) gs = &n;
    }
    if (loc) {
        scenario::ApproachAid aid;
        aid.loc = {loc->type, loc->ident, loc->freq, loc->bearing_true, {loc->lat, loc->lon},
                   static_cast<double>(loc->elev)};
        if (gs && gs->freq == loc->freq)
            aid.gs = scenario::Glideslope{gs->ident, gs->freq, gs->gs_angle, {gs->lat, gs->lon},
                                              static_cast<double>(gs->elev)};
        field.aid = aid;
    }
    return field;
}

}  // namespace fly
