// The plug-in's own work in every simulator frame of a whole landing with a
// full report store: the default scenario (an ILS landing at the fixture
// airport, 60 frames per second, the fly tool's approach profile and
// touchdown indicator) flown from the approach through the rollout, the
// landing's analysis handing its report over, and the report windows popping
// up and drawing, with 1,024 earlier reports loaded at start-up (the list
// holds 1,024, so the landing's report grows it). A frame counts every call
// into the plug-in the host makes in it: flight loops and window draws. The
// simulator's frame is 16.7 ms: aim for no frame above 1 ms.
#include <algorithm>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/ReportHash.h"
#include "core/JsonText.h"
#include "tools/fly/Airfields.h"
#include "tools/fly/FlightRun.h"
#include "tools/fly/SimFolder.h"
#include "tools/fly/WindowPictures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFlights = 3;
constexpr int kStoredReports = 1024;

struct Frame {
    double simulatedSeconds;
    double pluginSeconds;
};

// Earlier landings as the plug-in saved them: the fixture report under new
// identifiers, each with its hash.
void fillReportsFolder(const fs::path& folder) {
    std::ifstream in(GW_FIXTURES_DIR "/reports/landing.report");
    const nlohmann::ordered_json landing = nlohmann::ordered_json::parse(in);
    fs::create_directories(folder);
    boost::uuids::random_generator ids;
    for (int i = 0; i < kStoredReports; ++i) {
        nlohmann::ordered_json report = landing;
        report.erase("hash");
        const std::string id = boost::uuids::to_string(ids());
        report["analysis"]["id"] = id;
        report["hash"] = gw::reportHash(report);
        std::ofstream(folder / (id + ".report")) << gw::jsonFileText(report);
    }
}

struct Flown {
    std::vector<Frame> frames;
    bool clean = false;
};

Flown flyOnce(const fly::Airfield& field) {
    char pattern[] = "/tmp/glideward-bench-handover-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fly::prepareFlightFolder(GW_FIXTURES_DIR "/sim", folder);
    fillReportsFolder(folder / fly::kReportsFolder);
    fly::RunOptions options;
    options.pluginPath = GW_PLUGIN;
    options.folder = folder.string();
    options.aircraftProfile = GW_APPROACH_PROFILE;
    // The flight goes on until both report windows have shown; their pictures
    // are drawn between frames and do not count.
    options.pictures = true;
    Flown flown;
    bool timing = false;
    options.afterFrame = [&](const scenario::State&, simhost::Plugin&) {
        if (timing) return;
        timing = true;
        // From the first frame of the flight to the last the tool runs.
        simhost::Host& host = simhost::Host::instance();
        host.addFrameHook([&flown, &host] {
            flown.frames.push_back({host.elapsedSeconds(), host.lastFrameCallbackSeconds()});
        });
    };
    const fly::RunResult r = fly::runFlight(field.runway, field.aid, options);
    int reportWindows = 0;
    for (const std::string& picture : r.pictures) {
        const std::string name = fs::path(picture).filename();
        reportWindows += name == fly::kShortReportPicture || name == fly::kDetailedReportPicture;
    }
    flown.clean = r.loaded && r.error.empty() && r.faults.empty() && r.offMainThreadCalls.empty() &&
                  r.reports.size() == 1 && reportWindows == 2;
    if (!flown.clean) std::fprintf(stderr, "the flight went wrong: %s\n", r.error.c_str());
    simhost::Host::instance().reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return flown;
}

}  // namespace

int main() {
    const fly::Place place = fly::fixturePlace(scenario::Kind::IlsLanding);
    const fly::Airfield field = fly::NavigationData(GW_FIXTURES_DIR "/sim").find(place.airport, place.runway);
    std::vector<double> worst;
    for (int i = 0; i < kFlights; ++i) {
        Flown flown = flyOnce(field);
        if (!flown.clean || flown.frames.empty()) return 1;
        std::vector<Frame> byCost = flown.frames;
        std::sort(byCost.begin(), byCost.end(),
                  [](const Frame& a, const Frame& b) { return a.pluginSeconds > b.pluginSeconds; });
        std::vector<double> us;
        for (const Frame& f : flown.frames) us.push_back(f.pluginSeconds * 1e6);
        const double mean = std::accumulate(us.begin(), us.end(), 0.0) / us.size();
        std::sort(us.begin(), us.end());
        std::printf("flight %d: %zu frames: mean %.1f us, median %.1f us, 99th percentile %.1f us, worst %.3f ms\n",
                    i + 1, us.size(), mean, us[us.size() / 2], us[us.size() * 99 / 100], us.back() / 1e3);
        std::ostringstream costly;
        for (std::size_t k = 0; k < 5 && k < byCost.size(); ++k)
            costly << (k ? ", " : "") << byCost[k].pluginSeconds * 1e3 << " ms at " << byCost[k].simulatedSeconds << " s";
        std::printf("  costliest frames: %s\n", costly.str().c_str());
        worst.push_back(us.back() / 1e3);
    }
    std::sort(worst.begin(), worst.end());
    std::printf("worst plug-in frame of a landing with %d stored reports: %.3f ms (median of %d flights)\n",
                kStoredReports, worst[worst.size() / 2], kFlights);
    return 0;
}
