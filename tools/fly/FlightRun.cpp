// Flying a scenario through the host.
#include "tools/fly/FlightRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "core/PublishedDatarefTable.h"
#include "tools/fly/Summary.h"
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


// Simulator datarefs the flight model sets that the host does not define
// itself: the gear's normal force and the NAV1 course selector.
const char* const kGearForce = "sim/flightmodel/forces/fnrml_gear";
const char* const kNav1Course = "sim/cockpit/radios/nav1_obs_degm";

void defineExtraDataRefs(simhost::Host& host) {
    if (!host.hasDataRef(kGearForce)) host.defineDataRef(kGearForce, xplmType_Float);
    if (!host.hasDataRef(kNav1Course)) host.defineDataRef(kNav1Course, xplmType_Float, true);
}

void applyState(simhost::Host& host, const State& s) {
    using scenario::kFeetPerMetre;
    host.set("sim/flightmodel/position/latitude", s.position.lat);
    host.set("sim/flightmodel/position/longitude", s.position.lon);
    host.set("sim/flightmodel/position/elevation", s.altitudeMslM);
    host.set("sim/flightmodel/position/y_agl", s.aglM);
    host.set("sim/flightmodel/position/groundspeed", s.groundspeedMps);
    host.set("sim/flightmodel/position/true_airspeed", s.trueAirspeedMps);
    host.set("sim/flightmodel/position/indicated_airspeed", s.indicatedKn);
    host.set("sim/flightmodel/position/vh_ind_fpm", s.verticalSpeedMps * kFeetPerMetre * 60);
    host.set("sim/flightmodel/position/true_psi", s.headingTrue);
    host.set("sim/flightmodel/position/true_theta", s.pitchDeg);
    host.set("sim/flightmodel/position/phi", s.bankDeg);
    host.set("sim/flightmodel/position/beta", s.sideslipDeg);
    host.set("sim/flightmodel/position/magnetic_variation", s.magneticVariation);
    host.set("sim/cockpit2/gauges/indicators/ground_track_mag_pilot",
             scenario::wrapDegrees(s.trackTrue + s.magneticVariation));
    // The simulator serves this one in metres per second despite its name, and
    // the plug-in reads it so.
    host.set("sim/weather/wind_speed_kt", s.windSpeedMps);
    host.set("sim/weather/wind_direction_degt", s.windFromTrue);
    host.set("sim/flightmodel/failures/onground_any", s.onGround ? 1 : 0);
    host.set("sim/flightmodel2/misc/gforce_normal", s.gLoad);
    host.set(kGearForce, s.gearForceN);
    host.set("sim/cockpit/radios/nav1_freq_hz", s.nav1Freq);
    host.set(kNav1Course, s.nav1CourseMag);
    host.set("sim/cockpit/radios/nav1_hdef_dot", s.hdefDots);
    host.set("sim/cockpit/radios/nav1_vdef_dot", s.vdefDots);
    host.set("sim/flightmodel/engine/ENGN_running", std::vector<int>{s.enginesRunning ? 1 : 0, s.enginesRunning ? 1 : 0});
}

std::string csvText(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// One number formatted for the trace; the format is always a literal.
__attribute__((format(printf, 1, 2))) std::string number(const char* format, ...) {
    char buffer[64];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// The current value of a published dataref as a CSV field: empty when the
// plug-in does not publish it.
std::string publishedField(simhost::Host& host, const PublishedDataref& dataref) {
    if (!host.hasDataRef(dataref.name)) return "";
    switch (dataref.type) {
        case PublishedType::Text:
            return csvText(host.getText(dataref.name));
        case PublishedType::Int:
            return std::to_string(static_cast<long long>(host.get(dataref.name)));
        case PublishedType::Float:
            break;
    }
    return number("%.9g", host.get(dataref.name));
}

std::string textOf(simhost::Host& host, const char* name) {
    return host.hasDataRef(name) ? host.getText(name) : std::string();
}

double valueOf(simhost::Host& host, const char* name) { return host.hasDataRef(name) ? host.get(name) : 0.0; }

class Trace {
public:
    explicit Trace(const std::string& path) : out_(path) {
        out_ << "time,true_lat,true_lon,true_agl_ft,true_vs_fpm,true_ias_kn,true_on_ground,true_cte_m,true_atd_m";
        for (const PublishedDataref& dataref : publishedDatarefs()) out_ << ',' << dataref.name;
        out_ << '\n';
    }
    bool good() const { return out_.good(); }

    void row(simhost::Host& host, const State& s) {
        using scenario::kFeetPerMetre;
        std::string line = number("%.4f", s.time);
        line += ',' + number("%.9f", s.position.lat);
        line += ',' + number("%.9f", s.position.lon);
        line += ',' + number("%.3f", s.aglM * kFeetPerMetre);
        line += ',' + number("%.2f", s.verticalSpeedMps * kFeetPerMetre * 60);
        line += ',' + number("%.2f", s.indicatedKn);
        line += s.onGround ? ",1" : ",0";
        line += ',' + number("%.3f", s.centerlineM);
        line += ',' + number("%.3f", s.thresholdM);
        for (const PublishedDataref& dataref : publishedDatarefs()) line += ',' + publishedField(host, dataref);
        out_ << line << '\n';
    }

private:
    std::ofstream out_;
};

// Remembers what the plug-in published: the runway while the aircraft rolls
// on it and where the aircraft flew lowest with a runway published (a
// go-around's runway), the approach aid during the approach.
void noteDetection(simhost::Host& host, const State& s, double halfWidth, Detected& d) {
    d.published = d.published || host.hasDataRef("kelvo/glideward/live/runway/detected");
    if (s.onGround && std::fabs(s.centerlineM) < halfWidth && s.thresholdM > 0) {
        const std::string airport = textOf(host, "kelvo/glideward/live/airport/icao");
        if (!airport.empty()) {
            d.airport = airport;
            d.runway = textOf(host, "kelvo/glideward/live/runway/name");
        }
    }
    if (!s.onGround && (d.lowestAglFt < 0 || s.aglM * scenario::kFeetPerMetre < d.lowestAglFt)) {
        const std::string airport = textOf(host, "kelvo/glideward/live/airport/icao");
        if (!airport.empty()) {
            d.lowestAglFt = s.aglM * scenario::kFeetPerMetre;
            d.lowestAirport = airport;
            d.lowestRunway = textOf(host, "kelvo/glideward/live/runway/name");
        }
    }
    const bool onFinal = s.segment == scenario::Segment::Approach || s.segment == scenario::Segment::Flare;
    if (onFinal) {
        const std::string ident = textOf(host, "kelvo/glideward/live/app/loc/ident");
        if (!ident.empty()) {
            d.locIdent = ident;
            d.locFreq = static_cast<int>(valueOf(host, "kelvo/glideward/live/app/loc/freq"));
            d.locRunway = textOf(host, "kelvo/glideward/live/app/loc/runway");
            d.gsAngle = static_cast<float>(valueOf(host, "kelvo/glideward/live/app/gs/angle"));
        }
    }
}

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

// Runs the simulator with the aircraft held until the plug-in's loaders have
// filled its airport and navaid lists and its nearby searches have run on
// them, at most `seconds` of real time; false when they have not.
bool waitForNavigation(simhost::Host& host, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!host.logContains(kAirportsLoaded) || !host.logContains(kNavaidsLoaded)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        host.runFrames(1);
        // The loaders read on threads of their own: give them the time.
        if (host.elapsedSeconds() > 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    host.runFor(kNearbySearchSeconds);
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

}  // namespace

RunResult runFlight(const scenario::Runway& runway, const std::optional<scenario::ApproachAid>& aid,
                    const RunOptions& options) {
    RunResult result;
    try {
        if (options.touchdownIndicator) enableTouchdownIndicator(options.folder);
        installAircraftProfile(options.folder, options.aircraftProfile);
        result.reportShowMode = reportShowMode(options.folder);
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    simhost::Host& host = simhost::Host::instance();
    host.reset();
    host.setFrameDuration(options.dt);
    host.setSimRoot(options.folder);
    defineExtraDataRefs(host);
    host.setText("sim/aircraft/view/acf_ICAO", kAircraftIcao);
    host.setText("sim/aircraft/view/acf_author", kAircraftAuthor);

    const std::set<std::string> reportsBefore = reportFiles(options.folder);
    scenario::Flight flight(runway, aid, options.flight);
    scenario::TruthRecorder recorder;
    applyState(host, flight.state());
    recorder.add(flight.state());
    // The aircraft holds its first position until the plug-in knows the world.
    bool flying = false;
    const int hook = host.addFrameHook([&] {
        if (flying) flight.step(host.frameDuration());
        applyState(host, flight.state());
    });

    simhost::Plugin plugin;
    try {
        plugin = host.loadPlugin(options.pluginPath);
    } catch (const std::exception& e) {
        result.error = e.what();
        result.notAPlugin = true;
        host.removeFrameHook(hook);
        return result;
    }
    if (!plugin.start()) {
        result.error = "the plug-in refused to start (XPluginStart returned 0)";
        host.removeFrameHook(hook);
        return result;
    }
    result.pluginName = plugin.info().name;
    WindowPictures pictures(options.folder);
    const auto afterFrame = [&] {
        if (options.pictures) pictures.afterFrame(host, flight.state());
    };
    if (!plugin.enable()) {
        result.error = "the plug-in could not be enabled (XPluginEnable returned 0)";
    } else if (!waitForNavigation(host, options.navigationWaitSeconds)) {
        result.error = "the plug-in's navigation data did not load within " +
                       std::to_string(static_cast<int>(options.navigationWaitSeconds)) + " s";
    } else {
        result.loaded = true;
        result.truth.simulatorTimeAtStart = host.elapsedSeconds();
        flying = true;
        Trace trace(options.folder + "/trace.csv");
        trace.row(host, flight.state());
        double nextProgress = 0;
        while (!flight.finished()) {
            host.runFrames(1);
            ++result.frames;
            const State& s = flight.state();
            recorder.add(s);
            trace.row(host, s);
            noteDetection(host, s, runway.widthM / 2, result.detected);
            afterFrame();
            if (options.afterFrame) options.afterFrame(s, plugin);
            if (options.progress && s.time >= nextProgress) {
                progressLine(options.progress, s, false);
                nextProgress = s.time + (isatty(fileno(options.progress)) ? 0.5 : 30);
            }
        }
        if (options.progress) progressLine(options.progress, flight.state(), true);
        if (trace.good())
            result.traceFile = options.folder + "/trace.csv";
        else
            result.error = "could not write trace.csv in " + options.folder;
        // The aircraft stands where the flight ended while the analyses run
        // and the report shows.
        flying = false;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(options.analysisWaitSeconds);
        for (;;) {
            countAnalyses(host.logLines(), result);
            if (result.analysesEnded >= result.recordingsEnded) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                if (result.error.empty())
                    result.error = "the landing analysis did not end within " +
                                   std::to_string(static_cast<int>(options.analysisWaitSeconds)) + " s";
                break;
            }
            host.runFrames(1);
            afterFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double showingEnd = host.elapsedSeconds() + kReportShowingSeconds;
        const bool reportListed = host.logContains("New report ready!");
        while (options.pictures && reportListed && host.elapsedSeconds() < showingEnd &&
               (pictures.reportPicturesPending() || !pictures.reportShown())) {
            host.runFrames(1);
            afterFrame();
        }
    }
    host.removeFrameHook(hook);
    plugin.stop();
    const simhost::Registrations left = plugin.unload();
    if (!left.empty()) result.leftRegistered = left.describe();
    // Oldest first: the names are random, the modification times follow the landings.
    for (const std::string& file : reportFiles(options.folder))
        if (!reportsBefore.count(file)) result.reports.push_back(file);
    std::sort(result.reports.begin(), result.reports.end(), [](const std::string& a, const std::string& b) {
        std::error_code ec;
        return std::filesystem::last_write_time(a, ec) < std::filesystem::last_write_time(b, ec);
    });
    result.pictures = pictures.written();
    for (const std::string& failure : pictures.failures())
        if (result.error.empty()) result.error = failure;
    result.offMainThreadCalls = host.offMainThreadCalls();
    result.faults = host.faults();

    const double startedAt = result.truth.simulatorTimeAtStart;
    result.truth = recorder.measure(flight);
    result.truth.simulatorTimeAtStart = startedAt;
    std::ofstream truthFile(options.folder + "/truth.json");
    truthFile << scenario::truthJson(flight, options.flight, options.dt, result.truth).dump(4) << '\n';
    truthFile.flush();
    if (!truthFile.good()) {
        if (result.error.empty()) result.error = "could not write truth.json in " + options.folder;
    } else {
        result.truthFile = options.folder + "/truth.json";
    }
    return result;
}

}  // namespace fly
