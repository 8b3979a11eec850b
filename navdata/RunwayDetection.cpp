// Runway and approach detection: which runway direction a sample is on or
// lined up with, where a sample lies relative to one runway, and which
// localizer and glideslope NAV1 is tuned to. The live results are renewed by
// the recorder's loop and published every frame.
#include "navdata/RunwayDetection.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "analysis/Recorder.h"
#include "core/AllDref.h"
#include "core/SimulatorThread.h"
#include "navdata/EarthNav.h"

namespace {
constexpr const char* kLatitude = "sim/flightmodel/position/latitude";
constexpr const char* kLongitude = "sim/flightmodel/position/longitude";
constexpr const char* kTrueTrack = "kelvo/glideward/position/true_track";
constexpr const char* kNav1Frequency = "sim/cockpit/radios/nav1_freq_hz";

// A runway direction is rejected beyond these.
constexpr double kMaxHeadingDifference = 30;  // degrees
constexpr double kMaxDistanceKm = 10;         // to the begin point
constexpr float kThresholdMargin = 200;       // metres before the threshold and past the far end
// Among several tuned navaids of a kind, those pointing further away than this
// from the aircraft's heading are dropped (back courses, opposite runways).
constexpr double kMaxNavaidHeadingOffset = 85;

// The aircraft's true heading as the simulator thread last read it, for a
// detection that runs on the analysis thread, which must not ask the simulator.
std::atomic<float> lastTrueHeading{0};

double sampleValue(AllDref& sample, const char* name, bool resolveAlias = false) {
    return sample.getAdditional(name, resolveAlias).val();
}

Position samplePosition(AllDref& sample) {
    return {sampleValue(sample, kLatitude), sampleValue(sample, kLongitude)};
}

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

// The localizers and glideslopes on the sample's NAV1 frequency, in list
// order; when more than one of a kind matched, those pointing more than 85
// degrees away from the heading are dropped.
template <typename Heading>
std::vector<XPNavAid> tunedNavaids(AllDref& sample, const std::vector<XPNavAid>& navaids, Heading trueHeading) {
    std::vector<XPNavAid> result;
    int localizers = 0;
    int glideslopes = 0;
    bool frequencyRead = false;
    double frequency = 0;
    for (const XPNavAid& navaid : navaids) {
        if (!frequencyRead) {
            frequency = sampleValue(sample, kNav1Frequency, true);
            frequencyRead = true;
        }
        if (frequency != static_cast<double>(navaid.freq)) continue;
        if (navaid.type == 4 || navaid.type == 5) {
            result.push_back(navaid);
            ++localizers;
        } else if (navaid.type == 6) {
            result.push_back(navaid);
            ++glideslopes;
        }
    }
    if ((localizers > 1 || glideslopes > 1) && !result.empty()) {
        const double heading = trueHeading();
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [heading](const XPNavAid& navaid) {
                                        double offset = std::fabs(heading - navaid.bearing_true);
                                        if (offset > 180) offset = std::fabs(360 - offset);
                                        return offset > kMaxNavaidHeadingOffset;
                                    }),
                     result.end());
    }
    return result;
}
}  // namespace

double rwy_CTE(const Position& position, const Rwy_struct& runway) {
    return RunwayPlane(position, runway).centerline();
}

double rwy_ATD(const Position& position, const Rwy_struct& runway) {
    return RunwayPlane(position, runway).alongTrack() - runway.begin.disp;
}

std::optional<OnRunway> EarthNav::getRunway(AllDref& sample, std::vector<Apt_struct> airports) {
    const Position position = samplePosition(sample);
    bool trackRead = false;
    double track = 0;

    // The best candidate so far: the first of equal scores stays.
    std::optional<OnRunway> best;
    const Apt_struct* bestAirport = nullptr;
    const Rwy_struct* bestRunway = nullptr;
    for (const Apt_struct& airport : airports) {
        for (const Rwy_struct& runway : airport.runways) {
            // Cheapest tests first; the plane projection only for directions
            // that pass them. A value that is not a number passes a test.
            if (!trackRead) {
                track = sampleValue(sample, kTrueTrack);
                trackRead = true;
            }
            const double hdgDiff = foldedOnce(runway.rwyHDG_t - track);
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

RunwayPosition EarthNav::getRunway(AllDref sample, Rwy_struct runway) {
    const Position position = samplePosition(sample);
    const Position beginPoint{runway.begin.lat, runway.begin.lon};
    const RunwayPlane plane(position, runway);
    RunwayPosition result;
    result.threshold = static_cast<float>(plane.alongTrack() - runway.begin.disp);
    result.centerline = static_cast<float>(plane.centerline());
    result.distance = static_cast<float>(W_DIST(position, beginPoint));
    result.bearing = static_cast<float>(W_HDG_RHUMB(position, beginPoint));
    return result;
}

std::vector<XPNavAid> EarthNav::getApproach(AllDref sample, std::vector<XPNavAid> navaids) {
    return tunedNavaids(sample, navaids, [this] { return currentTrueHeading(); });
}

std::vector<XPNavAid> EarthNav::getRecordedApproach(AllDref& sample, std::vector<XPNavAid> navaids) {
    return tunedNavaids(sample, navaids, [&sample] { return sampleValue(sample, kTrueTrack); });
}

void EarthNav::updateOnRunway() { onRunway = getRunway(Recorder::Instance()->liveSnapshot, getNearbyApts()); }

void EarthNav::updateOnApproach() {
    // Read every cycle, so that the analysis thread's copy stays current.
    const float heading = currentTrueHeading();
    // The live snapshot is read in place: on this thread nothing changes it
    // during the detection, so a copy would only cost time every frame.
    onApproach = tunedNavaids(Recorder::Instance()->liveSnapshot, getNearbyNav(), [heading] { return heading; });
}

float EarthNav::currentTrueHeading() {
    if (!gw::onSimulatorThread()) return lastTrueHeading.load();
    const float heading = truePsiRef;
    lastTrueHeading.store(heading);
    return heading;
}
