// The navigation database's runway and approach detection: the values of a
// dataref sample into the detection functions, and the live results renewed
// by the recorder's loop and published every frame.
#include <atomic>

#include "analysis/Recorder.h"
#include "core/AllDref.h"
#include "core/SimulatorThread.h"
#include "navdata/EarthNav.h"
#include "navdata/RunwayDetection.h"

namespace {
constexpr const char* kLatitude = "sim/flightmodel/position/latitude";
constexpr const char* kLongitude = "sim/flightmodel/position/longitude";
constexpr const char* kTrueTrack = "kelvo/glideward/position/true_track";
constexpr const char* kNav1Frequency = "sim/cockpit/radios/nav1_freq_hz";

// The aircraft's true heading as the simulator thread last read it, for a
// detection that runs on the analysis thread, which must not ask the simulator.
std::atomic<float> lastTrueHeading{0};

double sampleValue(AllDref& sample, const char* name, bool resolveAlias = false) {
    return sample.getAdditional(name, resolveAlias).val();
}

Position samplePosition(AllDref& sample) {
    return {sampleValue(sample, kLatitude), sampleValue(sample, kLongitude)};
}

// The sample's NAV1 frequency (the aircraft profile's replacement applies),
// read only when there is a navaid to compare it with.
std::vector<XPNavAid> tunedNavaids(AllDref& sample, const std::vector<XPNavAid>& navaids, float trueHeading) {
    if (navaids.empty()) return {};
    return tunedNavaids(sampleValue(sample, kNav1Frequency, true), trueHeading, navaids);
}
}  // namespace

std::optional<OnRunway> EarthNav::getRunway(AllDref& sample, std::vector<Apt_struct> airports) {
    const Position position = samplePosition(sample);
    return findRunway(position, sampleValue(sample, kTrueTrack), airports);
}

RunwayPosition EarthNav::getRunway(const AllDref& sample, const Rwy_struct& runway) {
    return positionOnRunway({sample.valueOf(kLatitude), sample.valueOf(kLongitude)}, runway);
}

std::vector<XPNavAid> EarthNav::getApproach(AllDref sample, std::vector<XPNavAid> navaids) {
    return tunedNavaids(sample, navaids, currentTrueHeading());
}

std::vector<XPNavAid> EarthNav::getRecordedApproach(AllDref& sample, std::vector<XPNavAid> navaids) {
    return tunedNavaids(sample, navaids, static_cast<float>(sampleValue(sample, kTrueTrack)));
}

void EarthNav::updateOnRunway() { onRunway = getRunway(Recorder::Instance()->liveSnapshot, getNearbyApts()); }

void EarthNav::updateOnApproach() {
    // Read every cycle, so that the analysis thread's copy stays current.
    const float heading = currentTrueHeading();
    // The live snapshot is read in place: on this thread nothing changes it
    // during the detection, so a copy would only cost time every frame.
    onApproach = tunedNavaids(Recorder::Instance()->liveSnapshot, getNearbyNav(), heading);
}

float EarthNav::currentTrueHeading() {
    if (!gw::onSimulatorThread()) return lastTrueHeading.load();
    const float heading = truePsiRef;
    lastTrueHeading.store(heading);
    return heading;
}
