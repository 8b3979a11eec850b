// The plug-in's own time per simulator frame in the flare and the rollout of
// the default scenario (an ILS landing at the fixture airport, 60 frames per
// second, the fly tool's approach profile and touchdown indicator): all its
// flight loops together, as the host times their callbacks. Below 20 m every
// loop that follows the aircraft runs every frame (the recorder, the
// touchdown indicator, the published datarefs' updates). The simulator's
// frame is 16.7 ms: aim for under 50 us.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <vector>

#include "bench/BenchMain.h"
#include "tools/fly/Airfields.h"
#include "tools/fly/FlightRun.h"
#include "tools/fly/SimFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFlights = 3;

double pluginLoopSeconds(simhost::Host& host, simhost::Plugin plugin) {
    double total = 0;
    for (const simhost::FlightLoopView& loop : host.flightLoops())
        if (loop.owner == plugin.id()) total += loop.callSeconds;
    return total;
}

struct Flown {
    std::vector<double> frameMicroseconds;  // flare and rollout frames
    bool clean = false;
};

Flown flyOnce(const fly::Airfield& field) {
    char pattern[] = "/tmp/glideward-bench-flight-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fly::prepareFlightFolder(GW_FIXTURES_DIR "/sim", folder);
    fly::RunOptions options;
    options.pluginPath = GW_PLUGIN;
    options.folder = folder.string();
    options.aircraftProfile = GW_APPROACH_PROFILE;
    options.pictures = false;
    Flown flown;
    double before = 0;
    options.afterFrame = [&](const scenario::State& s, simhost::Plugin& plugin) {
        const double now = pluginLoopSeconds(simhost::Host::instance(), plugin);
        if (s.segment == scenario::Segment::Flare || s.segment == scenario::Segment::Rollout)
            flown.frameMicroseconds.push_back((now - before) * 1e6);
        before = now;
    };
    const fly::RunResult r = fly::runFlight(field.runway, field.aid, options);
    flown.clean = r.loaded && r.error.empty() && r.faults.empty() && r.offMainThreadCalls.empty() && r.reports.size() == 1;
    if (!flown.clean) std::fprintf(stderr, "the flight went wrong: %s\n", r.error.c_str());
    simhost::Host::instance().reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return flown;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> end = gw::bench::takeNoArguments(argc, argv)) return *end;
    const fly::Place place = fly::fixturePlace(scenario::Kind::IlsLanding);
    const fly::Airfield field = fly::NavigationData(GW_FIXTURES_DIR "/sim").find(place.airport, place.runway);
    double best = 1e9;
    for (int i = 0; i < kFlights; ++i) {
        Flown flown = flyOnce(field);
        if (!flown.clean || flown.frameMicroseconds.empty()) return 1;
        std::vector<double>& f = flown.frameMicroseconds;
        const double mean = std::accumulate(f.begin(), f.end(), 0.0) / f.size();
        std::sort(f.begin(), f.end());
        std::printf("flight %d: %zu frames in the flare and rollout: mean %.1f us, median %.1f us, 99th percentile %.1f us\n",
                    i + 1, f.size(), mean, f[f.size() / 2], f[f.size() * 99 / 100]);
        best = std::min(best, mean);
    }
    std::printf("plug-in flight loops per frame in the flare and rollout: %.1f us\n", best);
    return 0;
}
