#include "navdata/NearbySearch.h"

#include <cmath>
#include <exception>

#include "core/Log.h"

namespace {
constexpr double kBoxDegrees = 0.3;
}

bool isNearby(double lat, double lon, double searchLat, double searchLon) {
    return std::fabs(lat - searchLat) < kBoxDegrees && std::fabs(lon - searchLon) < kBoxDegrees;
}

std::vector<Apt_struct> findNearbyAirports(const std::vector<Apt_struct>& airports, double searchLat,
                                           double searchLon) {
    std::vector<Apt_struct> found;
    for (const Apt_struct& airport : airports) {
        if (airport.runways.empty()) continue;
        const Rwy_end_struct& begin = airport.runways.front().begin;
        if (!isNearby(begin.lat, begin.lon, searchLat, searchLon)) continue;
        try {
            found.push_back(airport);
        } catch (const std::exception& e) {
            Log(ERROR, "Exception in aptFindNearby: %s", e.what());
        } catch (...) {
            Log(ERROR, "ERROR finding nearby airports");
        }
    }
    return found;
}

std::vector<XPNavAid> findNearbyNavaids(const std::vector<XPNavAid>& navaids, double searchLat,
                                        double searchLon) {
    std::vector<XPNavAid> found;
    for (const XPNavAid& navaid : navaids) {
        if (!isNearby(navaid.lat, navaid.lon, searchLat, searchLon)) continue;
        try {
            found.push_back(navaid);
        } catch (const std::exception& e) {
            Log(ERROR, "Exception in navFindNearby: %s", e.what());
        } catch (...) {
            Log(ERROR, "ERROR finding nearby navaids");
        }
    }
    return found;
}
