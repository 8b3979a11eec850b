// The airports and navaids of the simulator-folder fixture (tests/fixtures/sim),
// read with the database's own readers, and positions placed relative to
// their runways.
#pragma once
#include <atomic>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "navdata/Geodesy.h"
#include "navdata/NavDataFiles.h"

namespace fixture {

inline const std::filesystem::path simFolder() { return std::filesystem::path(GW_FIXTURES_DIR) / "sim"; }

struct World {
    std::vector<Apt_struct> airports;
    std::vector<XPNavAid> navaids;
};

// Read once per process (the readers log, so the host must be set up first).
inline const World& world() {
    static const World loaded = [] {
        World w;
        std::unordered_set<std::string> icaos;
        std::atomic<bool> firstAirportPending{true};
        std::atomic<bool> stopRequested{false};
        AirportFileReader(w.airports, icaos, firstAirportPending, stopRequested, simFolder()).readAll();
        NavaidFileReader(w.navaids, stopRequested, simFolder()).readAll();
        return w;
    }();
    return loaded;
}

inline const Apt_struct& airport(const std::string& icao) {
    for (const Apt_struct& a : world().airports)
        if (a.icao == icao) return a;
    throw std::out_of_range("no fixture airport " + icao);
}

// The landing direction of an airport whose begin end has this designator.
inline const Rwy_struct& runway(const std::string& icao, const std::string& name) {
    for (const Rwy_struct& r : airport(icao).runways)
        if (r.begin.name == name) return r;
    throw std::out_of_range("no fixture runway " + icao + " " + name);
}

// The navaid of the fixture with this identifier and type.
inline const XPNavAid& navaid(const std::string& ident, int type) {
    for (const XPNavAid& n : world().navaids)
        if (n.ident == ident && n.type == type) return n;
    throw std::out_of_range("no fixture navaid " + ident);
}

// The point `metres` from `from` on the initial great-circle bearing, on the
// sphere of W_DIST (negative metres go the other way).
inline Position destination(const Position& from, double bearingDegrees, double metres) {
    constexpr double kPi = 3.141592653589793;
    const double delta = metres / 6371000.0;
    const double theta = bearingDegrees * kPi / 180;
    const double phi1 = from[0] * kPi / 180;
    const double lambda1 = from[1] * kPi / 180;
    const double phi2 =
        std::asin(std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(theta));
    const double lambda2 =
        lambda1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                             std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    double longitude = lambda2 * 180 / kPi;
    if (longitude > 180) longitude -= 360;
    if (longitude < -180) longitude += 360;
    return {phi2 * 180 / kPi, longitude};
}

// `along` metres past the direction's begin point on its centre line (negative:
// before it), then `right` metres to the right of it (negative: left).
inline Position onRunway(const Rwy_struct& r, double along, double right = 0) {
    const Position begin{r.begin.lat, r.begin.lon};
    const double heading = W_HDG_RHUMB(begin, {r.end.lat, r.end.lon});
    return destination(destination(begin, heading, along), heading + 90, right);
}

}  // namespace fixture
