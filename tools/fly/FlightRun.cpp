// Flying a scenario through the host.
#include "tools/fly/FlightRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "tools/fly/HostValues.h"
#include "tools/fly/Summary.h"
#include "tools/fly/Trace.h"
#include "tools/fly/WindowPictures.h"

namespace fly {
namespace {

using scenario::State;

// The log lines of the plug-in's navigation loaders when their lists are complete.
constexpr const char* kAirportsLoaded = "Finished loading airports";
constexpr const char* kNavaidsLoaded = "Finished loading navaids";
// The nearby searches run every 10 s once the lists are complete.
constexpr double kNearbySearchSeconds = 11;
// After the analyses ended: simulated time left for the report to show.
constexpr double kReportShowingSeconds = 10;
// The plug-in's line when a landing's report joins its list.
constexpr const char* kReportMade = "New report ready!";

// Each ended recording starts a landing analysis, which ends with its report
// or with the line that says why there is none.
void countAnalyses(const std::vector<std::string>& lines, RunResult& result) {
    static const char* const kEnds[] = {
        "| PostProcess",
        "Could not generate neccescarry timestamps for landing-analysis",
        "No runway/airport found during landing report.analysis",
        "Touchdown size 0",
        "Exception in Analyse: ",
        "Unknown error/exception in Anylse",
    };
    result.recordingsEnded = 0;
    result.analysesEnded = 0;
    for (const std::string& line : lines) {
        if (line.find("Recording finished. Total: ") != std::string::npos) ++result.recordingsEnded;
        for (const char* end : kEnds)
            if (line.find(end) != std::string::npos) ++result.analysesEnded;
    }
}

std::set<std::string> reportFiles(const std::string& folder) {
    std::set<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/" + kReportsFolder, ec))
        if (entry.path().extension() == ".report") files.insert(entry.path().string());
    return files;
}

bool stopAsked(const RunOptions& options) { return options.stopRequested && options.stopRequested(); }

// What the steps of a flight share once the plug-in runs.
struct FlightInProgress {
    simhost::Host& host;
    const RunOptions& options;
    scenario::Flight& flight;
    simhost::Plugin& plugin;
    WindowPictures& pictures;
    Trace& trace;

    // The window pictures look at the frame just run, when the run takes them.
    void picturesAfterFrame() {
        if (options.pictures) pictures.afterFrame(host, flight.state());
    }
};

// One frame with the aircraft held before the flight, traced.
void heldFrame(FlightInProgress& run) {
    run.host.runFrames(1);
    run.trace.heldRow(run.host, held(run.flight.state()));
}

// Runs the simulator with the aircraft held until the plug-in's loaders have
// filled its airport and navaid lists and its nearby searches have run on
// them, at most `seconds` of real time; false when they have not.
bool waitForNavigation(FlightInProgress& run, double seconds) {
    simhost::Host& host = run.host;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!host.logContains(kAirportsLoaded) || !host.logContains(kNavaidsLoaded)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (stopAsked(run.options)) return true;
        heldFrame(run);
        // The loaders read on threads of their own: give them the time.
        if (host.elapsedSeconds() > 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double searchesDone = host.elapsedSeconds() + kNearbySearchSeconds;
    while (host.elapsedSeconds() < searchesDone && !stopAsked(run.options)) heldFrame(run);
    return true;
}

void progressLine(std::FILE* out, const State& s, bool final) {
    using scenario::kFeetPerMetre;
    const bool tty = isatty(fileno(out));
    std::fprintf(out, "%s%7.1f s  %-13s %6s ft  %6s fpm  IAS %3s kn%s", tty ? "\r" : "", s.time,
                 scenario::segmentName(s.segment), whole(s.aglM * kFeetPerMetre).c_str(),
                 whole(s.verticalSpeedMps * kFeetPerMetre * 60).c_str(), whole(s.indicatedKn).c_str(),
                 tty && !final ? "   " : "\n");
    std::fflush(out);
}

// The flight's general settings and aircraft profile in its folder; false,
// with the reason in the result, when they cannot be written.
bool prepareSettings(const RunOptions& options, RunResult& result) {
    try {
        if (options.touchdownIndicator) enableTouchdownIndicator(options.folder);
        if (installAircraftProfile(options.folder, options.aircraftProfile)) {
            result.aircraftProfile = options.aircraftProfile;
        } else if (const std::filesystem::path own = aircraftProfileIn(options.folder); std::filesystem::exists(own)) {
            result.aircraftProfile = own.string();
            result.folderProfile = true;
        }
        result.reportShowMode = reportShowMode(options.folder);
        result.reportAutoSave = reportAutoSave(options.folder);
    } catch (const std::exception& e) {
        result.error = e.what();
        return false;
    }
    return true;
}

// The host, fresh, on the flight's folder and showing the flight's aircraft.
simhost::Host& freshHost(const RunOptions& options) {
    simhost::Host& host = simhost::Host::instance();
    host.reset();
    host.setFrameDuration(options.dt);
    host.setSimRoot(options.folder);
    defineExtraDataRefs(host);
    host.setText("sim/aircraft/view/acf_ICAO", kAircraftIcao);
    host.setText("sim/aircraft/view/acf_author", kAircraftAuthor);
    return host;
}

// Loads and starts the plug-in; false, with the reason in the result, when it
// cannot be loaded or refuses to start.
bool loadAndStart(simhost::Host& host, const std::string& path, simhost::Plugin& plugin, RunResult& result) {
    try {
        plugin = host.loadPlugin(path);
    } catch (const std::exception& e) {
        result.error = e.what();
        result.notAPlugin = true;
        return false;
    }
    if (!plugin.start()) {
        result.error = "the plug-in refused to start (XPluginStart returned 0)";
        return false;
    }
    result.pluginName = plugin.info().name;
    return true;
}

// Enables the plug-in and waits until it knows the world; false, with the
// reason in the result, when it does not.
bool enableAndWaitForNavigation(FlightInProgress& run, RunResult& result) {
    if (!run.plugin.enable()) {
        result.error = "the plug-in could not be enabled (XPluginEnable returned 0)";
        return false;
    }
    if (!waitForNavigation(run, run.options.navigationWaitSeconds)) {
        result.error = "the plug-in's navigation data did not load within " +
                       std::to_string(static_cast<int>(run.options.navigationWaitSeconds)) + " s";
        return false;
    }
    return true;
}

// Where the flight's current frame leaves the aircraft.
FlightEnd endOf(const scenario::Flight& flight) {
    using scenario::kFeetPerMetre;
    const State& s = flight.state();
    FlightEnd end;
    end.onGround = s.onGround;
    end.onRunway = s.onGround && std::fabs(s.centerlineM) <= flight.runway().widthM / 2 &&
                   s.thresholdM >= -flight.runway().displacedM && s.thresholdM <= flight.usableLengthM();
    end.aglFt = s.aglM * kFeetPerMetre;
    end.verticalSpeedFpm = s.verticalSpeedMps * kFeetPerMetre * 60;
    end.groundspeedKn = s.groundspeedMps * scenario::kKnotsPerMps;
    end.centerlineM = s.centerlineM;
    end.enginesRunning = s.enginesRunning;
    return end;
}

// Flies the scenario to its end, frame by frame: the truth, the trace, what
// the plug-in published, the caller's and the pictures' look at each frame,
// progress lines.
void flyToTheEnd(FlightInProgress& run, scenario::TruthRecorder& recorder, double runwayHalfWidth,
                 RunResult& result) {
    const RunOptions& options = run.options;
    Trace& trace = run.trace;
    trace.row(run.host, run.flight.state());
    double nextProgress = 0;
    while (!run.flight.finished()) {
        if (stopAsked(options)) {
            result.stopped = true;
            break;
        }
        run.host.runFrames(1);
        ++result.frames;
        const State& s = run.flight.state();
        recorder.add(s);
        trace.row(run.host, s);
        noteDetection(run.host, s, runwayHalfWidth, result.detected);
        run.picturesAfterFrame();
        if (options.afterFrame) options.afterFrame(s, run.plugin);
        if (options.progress && s.time >= nextProgress) {
            progressLine(options.progress, s, false);
            nextProgress = s.time + (isatty(fileno(options.progress)) ? 0.5 : 30);
        }
    }
    result.end = endOf(run.flight);
    if (options.progress && !result.stopped) progressLine(options.progress, run.flight.state(), true);
    if (trace.good())
        result.traceFile = options.folder + "/trace.csv";
    else
        result.error = "could not write trace.csv in " + options.folder;
}

// Runs the simulator until every ended recording's analysis has ended, at
// most the run's analysis wait of real time.
void waitForAnalyses(FlightInProgress& run, RunResult& result) {
    const double waitSeconds = run.options.analysisWaitSeconds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    for (;;) {
        countAnalyses(run.host.logLines(), result);
        if (result.analysesEnded >= result.recordingsEnded) return;
        if (stopAsked(run.options)) {
            result.stopped = true;
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            if (result.error.empty())
                result.error = "the landing analysis did not end within " +
                               std::to_string(static_cast<int>(waitSeconds)) + " s";
            return;
        }
        run.host.runFrames(1);
        run.picturesAfterFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Runs the simulator while the new report shows, until its pictures are
// taken, at most kReportShowingSeconds of simulated time.
void waitForReportPictures(FlightInProgress& run, RunResult& result) {
    simhost::Host& host = run.host;
    const double showingEnd = host.elapsedSeconds() + kReportShowingSeconds;
    const bool reportListed = host.logContains(kReportMade);
    while (run.options.pictures && reportListed && host.elapsedSeconds() < showingEnd &&
           (run.pictures.reportPicturesPending() || !run.pictures.reportShown())) {
        if (stopAsked(run.options)) {
            result.stopped = true;
            return;
        }
        host.runFrames(1);
        run.picturesAfterFrame();
    }
}

// After the plug-in is unloaded: the reports it saved during the flight, the
// pictures, the host's complaints.
void collectOutputs(FlightInProgress& run, const std::set<std::string>& reportsBefore, RunResult& result) {
    // Oldest first: the names are random, the modification times follow the landings.
    for (const std::string& file : reportFiles(run.options.folder))
        if (!reportsBefore.count(file)) result.reports.push_back(file);
    std::sort(result.reports.begin(), result.reports.end(), [](const std::string& a, const std::string& b) {
        std::error_code ec;
        return std::filesystem::last_write_time(a, ec) < std::filesystem::last_write_time(b, ec);
    });
    result.pictures = run.pictures.written();
    result.reportShown = run.pictures.reportShown();
    for (const std::string& failure : run.pictures.failures())
        if (result.error.empty()) result.error = failure;
    for (const std::string& line : run.host.logLines())
        if (line.find(kReportMade) != std::string::npos) ++result.reportsMade;
    result.offMainThreadCalls = run.host.offMainThreadCalls();
    result.faults = run.host.faults();
}

// The truth measured over the whole flight, kept in the result and written
// to truth.json.
void writeTruth(FlightInProgress& run, const scenario::TruthRecorder& recorder, RunResult& result) {
    const RunOptions& options = run.options;
    const double startedAt = result.truth.simulatorTimeAtStart;
    result.truth = recorder.measure(run.flight);
    result.truth.simulatorTimeAtStart = startedAt;
    std::ofstream truthFile(options.folder + "/truth.json");
    truthFile << scenario::truthJson(run.flight, options.flight, options.dt, result.truth).dump(4) << '\n';
    truthFile.flush();
    if (!truthFile.good()) {
        if (result.error.empty()) result.error = "could not write truth.json in " + options.folder;
    } else {
        result.truthFile = options.folder + "/truth.json";
    }
}

}  // namespace

RunResult runFlight(const scenario::Runway& runway, const std::optional<scenario::ApproachAid>& aid,
                    const RunOptions& options) {
    RunResult result;
    if (!prepareSettings(options, result)) return result;
    simhost::Host& host = freshHost(options);
    const std::set<std::string> reportsBefore = reportFiles(options.folder);
    scenario::Flight flight(runway, aid, options.flight);
    scenario::TruthRecorder recorder;
    applyState(host, held(flight.state()));
    recorder.add(flight.state());
    // The aircraft is held at its first position until the plug-in knows the
    // world, and where the flight ended while the analyses run and the report
    // shows.
    bool flying = false;
    const int hook = host.addFrameHook([&] {
        if (flying) flight.step(host.frameDuration());
        applyState(host, flying ? flight.state() : held(flight.state()));
    });

    simhost::Plugin plugin;
    if (!loadAndStart(host, options.pluginPath, plugin, result)) {
        host.removeFrameHook(hook);
        return result;
    }
    WindowPictures pictures(options.folder);
    Trace trace(options.folder + "/trace.csv");
    FlightInProgress run{host, options, flight, plugin, pictures, trace};
    if (enableAndWaitForNavigation(run, result)) {
        result.loaded = true;
        result.truth.simulatorTimeAtStart = host.elapsedSeconds();
        flying = true;
        flyToTheEnd(run, recorder, runway.widthM / 2, result);
        flying = false;
        if (!result.stopped) waitForAnalyses(run, result);
        if (!result.stopped) waitForReportPictures(run, result);
    }
    result.stopped = result.stopped || stopAsked(options);
    host.removeFrameHook(hook);
    plugin.stop();
    const simhost::Registrations left = plugin.unload();
    if (!left.empty()) result.leftRegistered = left.describe();
    collectOutputs(run, reportsBefore, result);
    if (!result.stopped) writeTruth(run, recorder, result);
    return result;
}

}  // namespace fly
