// Looking up airports, runways and approach aids in the navigation files.
#include "tools/fly/Airfields.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include "core/InputFile.h"
#include "navdata/NavDataFiles.h"
#include "tools/scenario/Geo.h"

namespace fly {
namespace {

using scenario::sameName;  // "xgaa" is XGAA, "27r" is 27R

// Both bounds are inclusive, so within(180, -180, 180) is true; NaN and infinities give false.
bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

// Degrees with the bounds included, so a pole or the 180th meridian is accepted.
bool onEarth(const scenario::LatLon& p) { return within(p.lat, -90, 90) && within(p.lon, -180, 180); }

// What makes the runway and its approach aid unflyable, or empty: a flight
// over numbers that are not numbers, or out of their range, means nothing.
std::string unusableGeometry(const Airfield& field) {
    const scenario::Runway& r = field.runway;
    if (!onEarth(r.begin)) return "its landing end is not a position on the earth";
    if (!onEarth(r.end)) return "its far end is not a position on the earth";
    if (!within(r.elevationFt, -1500, 30000)) return "the airport elevation is not between -1500 and 30000 ft";
    if (!within(r.widthM, 1, 300)) return "its width is not between 1 and 300 m";
    // The runway's length in metres, taken by projecting the far end into a plane centred on the
    // landing end.
    const double lengthM = scenario::length(scenario::LocalFrame(r.begin).toPlane(r.end));
    if (!within(lengthM, 100, 20000)) return "its length is not between 100 m and 20 km";
    // This check comes after the length check so that lengthM - 100 is at least 0. For example, a
    // 3000 m runway accepts a displacement from 0 to 2900 m.
    if (!within(r.displacedM, 0, lengthM - 100)) return "its displaced threshold leaves less than 100 m";
    if (field.aid) {
        const scenario::ApproachAid& a = *field.aid;
        // The course is accepted from 0 to 360 inclusive. The localizer is checked only when the
        // field has an approach aid.
        if (!onEarth(a.loc.position) || !within(a.loc.courseTrue, 0, 360) || !within(a.loc.elevationFt, -1500, 30000))
            return "its localizer " + a.loc.ident + " has no usable position, course or elevation";
        // A glideslope is checked only when it is present; its angle must be between 1 and 10
        // degrees.
        if (a.gs && (!onEarth(a.gs->position) || !within(a.gs->angleDeg, 1, 10) ||
                     !within(a.gs->elevationFt, -1500, 30000)))
            return "its glideslope " + a.gs->ident + " has no usable position, angle or elevation";
    }
    // An empty string means the geometry is usable; find() tests it with empty().
    return "";
}

}  // namespace

// Every kind other than LocLanding gets XGAA 27R.
Place fixturePlace(scenario::Kind kind) {
    if (kind == scenario::Kind::LocLanding) return {"XGBB", "22"};
    return {"XGAA", "27R"};
}

namespace {
// Takes the runway names joined by spaces, for example "09L 27R"; an empty string gets the
// no-runways wording.
std::string runwayListOf(const std::string& runways) {
    return runways.empty() ? "(it has no runways)" : "(runways: " + runways + ")";
}
}  // namespace

// The message is built once for the base class. The fields keep the raw parts so that a caller can
// word its own message.
UnknownRunway::UnknownRunway(const std::string& airport, const std::string& runway, const std::string& runways)
    : std::runtime_error("unknown runway " + runway + " at " + airport + " " + runwayListOf(runways)),
      airport(airport),
      runway(runway),
      runways(runways) {}

// Returns the same bracketed text that ends what().
std::string UnknownRunway::runwayList() const { return runwayListOf(runways); }

// Defined only here, so the header needs only forward declarations of Apt_struct and XPNavAid; the
// constructor allocates it and the destructor deletes it.
struct NavigationData::Lists {
    std::vector<Apt_struct> airports;
    std::vector<XPNavAid> navaids;
    // The airports of the disabled scenery packs, which the plug-in never
    // loads: only to say why a code typed is unknown.
    std::vector<Apt_struct> disabledAirports;
};

namespace {

// The airports of the packs the scenery-pack list names as disabled, read
// with the plug-in's own reader (a pack's path relative to the folder or
// absolute, regular files only, as the plug-in opens an enabled one).
std::vector<Apt_struct> disabledPackAirports(const std::filesystem::path& simRoot) {
    // A scenery-pack entry that begins with this prefix names a disabled pack, and the rest of the
    // entry is that pack's path.
    static const std::string kDisabled = "DISABLED ";
    std::vector<Apt_struct> airports;
    std::unordered_set<std::string> icaos;
    std::atomic<bool> firstAirportPending{true};
    // Stays false, so the reader is never asked to stop part way.
    const std::atomic<bool> stopRequested{false};
    // One reader and one icaos set serve every disabled pack, so all their airports go into the
    // same list.
    AirportFileReader reader(airports, icaos, firstAirportPending, stopRequested, simRoot);
    for (const std::string& entry : readSceneryPacks(simRoot)) {
        // rfind from position 0 tests only for the prefix at the start of the entry.
        if (entry.rfind(kDisabled, 0) != 0) continue;
        const std::string pack = entry.substr(kDisabled.size());
        // First tries the path relative to the folder, then the path as written.
        for (const std::filesystem::path& file :
             {simRoot / pack / navpaths::packAirports, std::filesystem::path(pack) / navpaths::packAirports}) {
            if (gw::inputKind(file) != gw::InputKind::Regular) continue;
            std::ifstream in(file);
            if (!in.is_open()) continue;
            reader.parse(in, file.string());
            // The break stops after the first readable file, so a pack is never parsed twice.
            break;
        }
    }
    return airports;
}

}  // namespace

NavigationData::NavigationData(const std::filesystem::path& simRoot) : lists_(new Lists) {
    std::unordered_set<std::string> icaos;
    std::atomic<bool> firstAirportPending{true};
    const std::atomic<bool> stopRequested{false};
    // The airport reader is a temporary: readAll fills lists_->airports before the navaid reader
    // runs.
    AirportFileReader(lists_->airports, icaos, firstAirportPending, stopRequested, simRoot).readAll();
    NavaidFileReader(lists_->navaids, stopRequested, simRoot).readAll();
    // Read last; these airports are consulted only to explain an unknown code.
    lists_->disabledAirports = disabledPackAirports(simRoot);
}

NavigationData::~NavigationData() { delete lists_; }

std::size_t NavigationData::airportCount() const { return lists_->airports.size(); }

// Both searches are linear. The first enabled airport whose code matches in any case is the one
// used.
Airfield NavigationData::find(const std::string& typedIcao, const std::string& typedRunway) const {
    const Apt_struct* airport = nullptr;
    for (const Apt_struct& a : lists_->airports) {
        if (sameName(a.icao, typedIcao)) {
            airport = &a;
            break;
        }
    }
    // The disabled packs are searched only after the enabled airports fail, so an enabled airport
    // with the same code always wins.
    if (!airport) {
        for (const Apt_struct& a : lists_->disabledAirports)
            if (sameName(a.icao, typedIcao))
                throw std::runtime_error("airport " + a.icao + " is in a disabled scenery pack (enable it in " +
                                         navpaths::sceneryPacks + ")");
        throw std::runtime_error("unknown airport " + typedIcao + " (not in the folder's airport files)");
    }
    const std::string& icao = airport->icao;
    const Rwy_struct* landing = nullptr;
    std::string names;
    // The loop goes on after a match so that names lists every runway. If two runways share a
    // designator, the last one matched is used.
    for (const Rwy_struct& r : airport->runways) {
        if (sameName(r.begin.name, typedRunway)) landing = &r;
        names += (names.empty() ? "" : " ") + r.begin.name;
    }
    // Reports the code as the files spell it, not as it was typed.
    if (!landing) throw UnknownRunway(icao, typedRunway, names);
    const std::string& runwayName = landing->begin.name;

    Airfield field;
    scenario::Runway& runway = field.runway;
    runway.airportIcao = airport->icao;
    runway.airportName = airport->name;
    runway.elevationFt = airport->elevation;
    runway.name = landing->begin.name;
    runway.begin = {landing->begin.lat, landing->begin.lon};
    runway.end = {landing->end.lat, landing->end.lon};
    // A negative displacement is clamped to 0.
    runway.displacedM = std::max(0.0f, landing->begin.disp);
    runway.widthM = landing->width;

    // The runway's localizer (an ILS one first) and glideslope, by airport and runway.
    const XPNavAid* loc = nullptr;
    const XPNavAid* gs = nullptr;
    // Navaids are matched by exact code and designator as the files wrote them, not by the
    // case-blind sameName.
    for (const XPNavAid& n : lists_->navaids) {
        if (n.icao != icao || n.runway != runwayName) continue;
        // The first localizer found stays, unless it has type 5 and a later one has type 4, which
        // then replaces it.
        if (n.kind() == NavaidKind::Localizer && (!loc || (loc->type == 5 && n.type == 4))) loc = &n;
        // Only the first matching glideslope is kept.
        if (n.kind() == NavaidKind::Glideslope && !gs) gs = &n;
    }
    if (loc) {
        scenario::ApproachAid aid;
        aid.loc = {loc->type, loc->ident, loc->freq, loc->bearing_true, {loc->lat, loc->lon},
                   static_cast<double>(loc->elev)};
        // The glideslope is attached only when its frequency equals the localizer's. Otherwise the
        // aid is a localizer alone.
        if (gs && gs->freq == loc->freq)
            aid.gs = scenario::Glideslope{gs->ident, gs->freq, gs->gs_angle, {gs->lat, gs->lon},
                                              static_cast<double>(gs->elev)};
        field.aid = aid;
    }
    // Runs after the aid is assembled, so the localizer and glideslope are validated along with
    // the runway.
    if (const std::string why = unusableGeometry(field); !why.empty())
        throw std::runtime_error("runway " + runwayName + " at " + icao + " cannot be flown: " + why);
    return field;
}

}  // namespace fly
