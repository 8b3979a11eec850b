#include "navdata/NearbySearch.h"

#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "core/Log.h"
#include "core/RepeatableLine.h"

namespace {
// A search runs again as the aircraft moves; each record that fails to be
// copied would get its line.
gw::RepeatableLine nearbyFailureLines{10, gw::RepeatableLine::kMinute, ERROR, "Exception in a nearby search"};
constexpr double kBoxDegrees = 0.3;
}

bool isNearby(double lat, double lon, double searchLat, double searchLon) {
    return std::fabs(lat - searchLat) < kBoxDegrees && std::fabs(lon - searchLon) < kBoxDegrees;
}

namespace {
// Copies of the records whose position lies in the box, in list order. A record
// without a position (an airport without runways) is never near. A copy that
// fails is logged under the search's name and the next record is looked at.
template <typename Record, typename PositionOf>
std::vector<Record> findNearby(const std::vector<Record>& records, double searchLat, double searchLon,
                               PositionOf positionOf, const char* search, const char* unknownFailure) {
    std::vector<Record> found;
    for (const Record& record : records) {
        const std::optional<std::pair<double, double>> position = positionOf(record);
        if (!position || !isNearby(position->first, position->second, searchLat, searchLon)) continue;
        try {
            found.push_back(record);
        } catch (const std::exception& e) {
            if (nearbyFailureLines.allow()) Log(ERROR, "Exception in %s: %s", search, e.what());
        } catch (...) {
            if (nearbyFailureLines.allow()) Log(ERROR, "%s", unknownFailure);
        }
    }
    return found;
}
}  // namespace

std::vector<Apt_struct> findNearbyAirports(const std::vector<Apt_struct>& airports, double searchLat,
                                           double searchLon) {
    // An airport lies where its first runway's landing end lies.
    const auto positionOf = [](const Apt_struct& airport) -> std::optional<std::pair<double, double>> {
        if (airport.runways.empty()) return std::nullopt;
        const Rwy_end_struct& begin = airport.runways.front().begin;
        return std::make_pair(begin.lat, begin.lon);
    };
    return findNearby(airports, searchLat, searchLon, positionOf, "aptFindNearby",
                      "ERROR finding nearby airports");
}

std::vector<XPNavAid> findNearbyNavaids(const std::vector<XPNavAid>& navaids, double searchLat,
                                        double searchLon) {
    const auto positionOf = [](const XPNavAid& navaid) -> std::optional<std::pair<double, double>> {
        return std::make_pair(static_cast<double>(navaid.lat), static_cast<double>(navaid.lon));
    };
    return findNearby(navaids, searchLat, searchLon, positionOf, "navFindNearby",
                      "ERROR finding nearby navaids");
}
