// The plug-in's own work in every simulator frame of a whole landing with a
// full report store: the default scenario (an ILS landing at the fixture
// airport, 60 frames per second, the fly tool's approach profile and
// touchdown indicator) flown from the approach through the rollout, the
// landing's analysis handing its report over, and the report windows popping
// up and drawing, with 1,024 earlier reports loaded at start-up (the list
// holds 1,024, so the landing's report grows it). A frame counts every call
// into the plug-in the host makes in it, flight loops and window draws, in
// real time: a wait for a lock counts. On a busy machine other programs take
// the processor in the middle of some frames (a frame then costs a scheduler
// turn more, 4 ms and over); such frames are counted and reported
// apart. The simulator's frame is 16.7 ms: aim for no frame above 1 ms.
// The plug-in's online services are on, against a TLS server on 127.0.0.1
// that stands in for the repository host and the report server: the
// frames in which the request queue starts an exchange (the version
// information, the profile downloads, the landing report's upload) are also
// reported on their own.
#include <algorithm>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TestCertificates.h"
#include "TlsTestServer.h"
#include "analysis/ReportHash.h"
#include "bench/BenchMain.h"
#include "bench/Measured.h"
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
    bool preempted;
    bool startsExchange = false;
};

// The queue logs this in the frame that starts an exchange.
constexpr const char* kExchangeStart = "Starting http thread";

// Whether the log lines from `seen` on name an exchange's start; `seen` moves past them.
bool exchangeStartLogged(const simhost::Host& host, std::size_t& seen) {
    const std::vector<std::string> fresh = host.debugStringsFrom(seen);
    seen += fresh.size();
    for (const std::string& line : fresh)
        if (line.find(kExchangeStart) != std::string::npos) return true;
    return false;
}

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
    // The first frame after which the short report window showed: the
    // landing's report had been handed over and popped up.
    std::optional<std::size_t> popUp;
    bool clean = false;
};

bool shortReportShows(const simhost::Host& host) {
    for (const simhost::WindowView& w : host.windows())
        if (w.title == "Glideward: Report" && w.visible) return true;
    return false;
}

// The repository host and the product's report server, as the plug-in
// meets them online.
void serveOnlineServices(gwtest::TlsTestServer& server) {
    const std::string reportServer = R"({"host": ")" + server.hostAndPort() + R"(", "target": "/reports"})";
    server.serve("/kelvo/glideward/main/plugin_version.json", {200, R"({"va": {"report_server": )" + reportServer + "}}"});
    server.serve("/reports/new", {200, "thanks"});
    ::setenv("GLIDEWARD_RAW_FILE_HOST", server.hostAndPort().c_str(), 1);
    ::setenv("GLIDEWARD_EXTRA_CA_FILE", gwtest::testCertificates().trustedCaFile.c_str(), 1);
}

Flown flyOnce(const fly::Airfield& field) {
    char pattern[] = "/tmp/glideward-bench-handover-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fly::prepareFlightFolder(GW_FIXTURES_DIR "/sim", folder);
    fillReportsFolder(folder / fly::kReportsFolder);
    std::ofstream(folder / fly::kPreferencesFolder / "general.cfg") << R"({"online_mode": true})";
    fly::RunOptions options;
    options.pluginPath = GW_PLUGIN;
    options.folder = folder.string();
    options.aircraftProfile = GW_APPROACH_PROFILE;
    // The flight goes on until both report windows have shown; their pictures
    // are drawn between frames and do not count.
    options.pictures = true;
    Flown flown;
    bool timing = false;
    std::size_t seen = 0;  // the log lines the frames before have read
    options.afterFrame = [&](const scenario::State&, simhost::Plugin&) {
        if (timing) return;
        timing = true;
        // From the first frame of the flight to the last the tool runs.
        simhost::Host& host = simhost::Host::instance();
        seen = host.debugStrings().size();
        host.addFrameHook([&flown, &host, &seen] {
            // The hook runs within a frame: the last complete one is the one before.
            flown.frames.push_back({host.elapsedSeconds() - host.frameDuration(), host.lastFrameCallbackSeconds(),
                                    host.lastFramePreempted(), exchangeStartLogged(host, seen)});
            if (!flown.popUp && shortReportShows(host)) flown.popUp = flown.frames.size() - 1;
        });
    };
    const fly::RunResult r = fly::runFlight(field.runway, field.aid, options);
    int reportWindows = 0;
    for (const std::string& picture : r.pictures) {
        const std::string name = fs::path(picture).filename();
        reportWindows += name == fly::kShortReportPicture || name == fly::kDetailedReportPicture;
    }
    flown.clean = r.loaded && r.error.empty() && r.faults.empty() && r.offMainThreadCalls.empty() &&
                  r.reports.size() == 1 && reportWindows == 2 && flown.popUp;
    if (!flown.clean) std::fprintf(stderr, "the flight went wrong: %s\n", r.error.c_str());
    simhost::Host::instance().reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return flown;
}

// Mean, median and 99th percentile of frames' costs in microseconds.
struct Spread {
    double mean, median, p99;
};

Spread spreadOf(std::vector<double> us) {
    const double mean = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
    std::sort(us.begin(), us.end());
    return {mean, us[us.size() / 2], us[us.size() * 99 / 100]};
}

// The frames' costs in ms, those where the plug-in kept the processor only.
std::vector<double> undisturbed(const std::vector<Frame>& frames, std::size_t from, std::size_t to) {
    std::vector<double> ms;
    for (std::size_t i = from; i < to; ++i)
        if (!frames[i].preempted) ms.push_back(frames[i].pluginSeconds * 1e3);
    return ms;
}

std::string costliest(std::vector<Frame> frames) {
    std::sort(frames.begin(), frames.end(),
              [](const Frame& a, const Frame& b) { return a.pluginSeconds > b.pluginSeconds; });
    std::ostringstream text;
    for (std::size_t k = 0; k < 5 && k < frames.size(); ++k)
        text << (k ? ", " : "") << frames[k].pluginSeconds * 1e3 << " ms at " << frames[k].simulatedSeconds << " s"
             << (frames[k].preempted ? " (preempted)" : "");
    return text.str();
}

// Prints the frames that start an exchange (few: the landing report's
// upload); the worst undisturbed one's time in ms.
gw::bench::Measured printExchangeStarts(const std::vector<Frame>& frames) {
    std::ostringstream text;
    std::vector<Frame> starting;
    for (const Frame& frame : frames) {
        if (!frame.startsExchange) continue;
        text << (starting.empty() ? "" : ", ") << frame.pluginSeconds * 1e3 << " ms at " << frame.simulatedSeconds
             << " s" << (frame.preempted ? " (preempted)" : "");
        starting.push_back(frame);
    }
    std::printf("  frames that start an exchange: %s\n", starting.empty() ? "none" : text.str().c_str());
    return gw::bench::worstOf(undisturbed(starting, 0, starting.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> end = gw::bench::takeNoArguments(argc, argv)) return *end;
    const fly::Place place = fly::fixturePlace(scenario::Kind::IlsLanding);
    const fly::Airfield field = fly::NavigationData(GW_FIXTURES_DIR "/sim").find(place.airport, place.runway);
    gwtest::TlsTestServer server(gwtest::testCertificates().loopback);
    serveOnlineServices(server);
    std::vector<gw::bench::Measured> worst, worstAtHandOver, worstExchangeStart;
    for (int i = 0; i < kFlights; ++i) {
        const Flown flown = flyOnce(field);
        if (!flown.clean || flown.frames.empty()) return 1;
        const std::vector<Frame>& frames = flown.frames;
        const std::vector<double> counted = undisturbed(frames, 0, frames.size());
        // The hand-over and the pop-up: the second before the window showed and the second after.
        const std::size_t popUp = *flown.popUp, from = popUp > 60 ? popUp - 60 : 0;
        const std::size_t to = std::min(popUp + 60, frames.size());
        std::vector<double> all;
        for (const Frame& f : frames) all.push_back(f.pluginSeconds * 1e3);
        worst.push_back(gw::bench::worstOf(counted));
        worstAtHandOver.push_back(gw::bench::worstOf(undisturbed(frames, from, to)));
        if (counted.empty()) {
            std::printf("flight %d: %zu frames, each preempted by other programs: none counted\n", i + 1, frames.size());
        } else {
            const Spread spread = spreadOf(counted);
            std::printf("flight %d: %zu frames: mean %.1f us, median %.1f us, 99th percentile %.1f us, worst %.3f ms\n",
                        i + 1, frames.size(), spread.mean * 1e3, spread.median * 1e3, spread.p99 * 1e3, *worst.back());
        }
        std::printf("  the report handed over and popping up at %.2f s: worst frame within 1 s %s\n",
                    frames[popUp].simulatedSeconds,
                    gw::bench::msText(worstAtHandOver.back(), "none counted (each preempted)").c_str());
        std::printf("  %zu frames preempted by other programs, not counted above (the worst of all frames: %.3f ms)\n",
                    frames.size() - counted.size(), *gw::bench::worstOf(all));
        std::printf("  costliest frames: %s\n", costliest(frames).c_str());
        worstExchangeStart.push_back(printExchangeStarts(frames));
    }
    std::printf("worst frame that starts an exchange: %s\n",
                gw::bench::medianText(worstExchangeStart, "flights").c_str());
    std::printf("worst frame within 1 s of the hand-over and pop-up: %s\n",
                gw::bench::medianText(worstAtHandOver, "flights").c_str());
    std::printf("worst plug-in frame of a landing with %d stored reports: %s\n", kStoredReports,
                gw::bench::medianText(worst, "flights").c_str());
    return gw::bench::medianOfMeasured(worst) ? 0 : 1;
}
