#include "navdata/RunwayDetection.h"

#include <algorithm>
#include <cmath>

namespace {
// A runway direction is rejected beyond these.
constexpr double kMaxHeadingDifference = 30;  // degrees
constexpr double kMaxDistanceKm = 10;         // to the begin point
constexpr float kThresholdMargin = 200;       // metres before the threshold and past the far end
// Among several tuned navaids of a kind, those pointing further away than this
// from the aircraft's heading are dropped (back courses, opposite runways).
constexpr double kMaxNavaidHeadingOffset = 85;

// The runway's two ends and a position on the plane of the runway's begin point.
struct RunwayPlane {
    PlanePoint begin, end, position;

    RunwayPlane(const Position& at, const Rwy_struct& runway) {
        const Position origin{runway.begin.lat, runway.begin.lon};
        begin = wgs84::toCartesian(origin, origin);
        end = wgs84::toCartesian(origin, {runway.end.lat, nearLongitude(runway.end.lon, origin[1])});
        position = wgs84::toCartesian(origin, {at[0], nearLongitude(at[1], origin[1])});
    }
    double centerline() const { return cart_CTE(begin, end, position); }
    double alongTrack() const { return cart_ATD(begin, end, position); }
};

double foldedOnce(double degrees) {
    if (degrees > 180) return degrees - 360;
    if (degrees < -180) return degrees + 360;
    return degrees;
}
}  // namespace

double rwy_CTE(const Position& position, const Rwy_struct& runway) {
    return RunwayPlane(position, runway).centerline();
}

double rwy_ATD(const Position& position, const Rwy_struct& runway) {
    return RunwayPlane(position, runway).alongTrack() - runway.begin.disp;
}

std::optional<OnRunway> findRunway(const Position& position, double trueTrack,
                                   const std::vector<Apt_struct>& airports) {
    // The best candidate so far: the first of equal scores stays.
    std::optional<OnRunway> best;
    const Apt_struct* bestAirport = nullptr;
    const Rwy_struct* bestRunway = nullptr;
    for (const Apt_struct& airport : airports) {
        for (const Rwy_struct& runway : airport.runways) {
            // Cheapest tests first; the plane projection only for directions
            // that pass them.
            const double hdgDiff = foldedOnce(runway.rwyHDG_t - trueTrack);
            if (std::fabs(hdgDiff) > kMaxHeadingDifference) continue;
            const Position beginPoint{runway.begin.lat, runway.begin.lon};
            const double distance = W_DIST(position, beginPoint);
            if (distance >= kMaxDistanceKm) continue;
            const RunwayPlane plane(position, runway);
            const double centerline = plane.centerline();
            if (std::fabs(centerline) > runway.width) continue;
            const double threshold = plane.alongTrack() - runway.begin.disp;
            if (threshold < -kThresholdMargin || threshold > runway.total + kThresholdMargin) continue;

            OnRunway candidate;
            candidate.distance = static_cast<float>(distance);
            candidate.bearing = static_cast<float>(W_HDG_RHUMB(position, beginPoint));
            candidate.centerline = static_cast<float>(centerline);
            candidate.threshold = static_cast<float>(threshold);
            candidate.hdgDiff = static_cast<float>(hdgDiff);
            candidate.score = std::fabs(candidate.centerline) + std::fabs(candidate.hdgDiff);
            if (!best || candidate.score < best->score) {
                best = std::move(candidate);
                bestAirport = &airport;
                bestRunway = &runway;
            }
        }
    }
    // Only the winner carries copies of its runway and airport.
    if (best) {
        best->runway = *bestRunway;
        best->airport = *bestAirport;
    }
    return best;
}

RunwayPosition positionOnRunway(const Position& position, const Rwy_struct& runway) {
    const Position beginPoint{runway.begin.lat, runway.begin.lon};
    const RunwayPlane plane(position, runway);
    RunwayPosition result;
    result.threshold = static_cast<float>(plane.alongTrack() - runway.begin.disp);
    result.centerline = static_cast<float>(plane.centerline());
    result.distance = static_cast<float>(W_DIST(position, beginPoint));
    result.bearing = static_cast<float>(W_HDG_RHUMB(position, beginPoint));
    return result;
}

std::vector<XPNavAid> tunedNavaids(double nav1Frequency, double trueHeading,
                                   const std::vector<XPNavAid>& navaids) {
    std::vector<XPNavAid> result;
    int localizers = 0;
    int glideslopes = 0;
    for (const XPNavAid& navaid : navaids) {
        if (nav1Frequency != static_cast<double>(navaid.freq)) continue;
        const NavaidKind kind = navaid.kind();
        if (kind == NavaidKind::Localizer) {
            result.push_back(navaid);
            ++localizers;
        } else if (kind == NavaidKind::Glideslope) {
            result.push_back(navaid);
            ++glideslopes;
        }
    }
    if (localizers > 1 || glideslopes > 1) {
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [trueHeading](const XPNavAid& navaid) {
                                        double offset = std::fabs(trueHeading - navaid.bearing_true);
                                        if (offset > 180) offset = std::fabs(360 - offset);
                                        return offset > kMaxNavaidHeadingOffset;
                                    }),
                     result.end());
    }
    return result;
}
