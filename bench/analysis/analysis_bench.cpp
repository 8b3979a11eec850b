// The landing analysis of a worst-case tape, as the pilot waits for it after
// a landing: 400 s of simulator time whose last 150 s lie below 20 m, where
// the recorder takes every frame (a long float and a slow rollout), judged
// against a profile of 10 requirement groups of 3 requirements. Every
// requirement passes, so each of its windows is evaluated whole.
//
// The plug-in runs in-process over the fixture simulator folder: its own
// recorder records the flight at its own rhythm and its navigation database
// knows the runway. Each run analyses a fresh copy of that recording on a
// thread of its own and saves the report, as a landing does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <time.h>

#include <nlohmann/json.hpp>

#include "analysis/Recorder.h"
#include "analysis/Tape.h"
#include "bench/BenchMain.h"
#include "navdata/EarthNav.h"
#include "navdata/FixtureWorld.h"
#include "rules/AircraftConfig.h"
#include "simhost/Host.h"

using nlohmann::ordered_json;

namespace {
namespace fs = std::filesystem;

constexpr int kGroups = 10;
constexpr int kRequirementsPerGroup = 3;
constexpr double kFrame = 1.0 / 60;
constexpr double kFeetPerMetre = 3.28084;
constexpr double kElevationFt = 320;  // XGAA

// 10 groups of 3 requirements over built-in datarefs: from the check height
// (or, in every other group, from 1500 ft above the ground) to 3 s before the
// touchdown, from the check height to the rollout's end, from the touchdown
// to the rollout's end.
AircraftConfig benchProfile() {
    AircraftConfig profile("A320", "Bench", false);
    for (int g = 0; g < kGroups; ++g) {
        const std::string approachBegin = g % 2 == 0 ? "#CH" : "$kelvo/glideward/position/altitude_agl_ft < 1500";
        ordered_json requirements = {
            {{"name", "Speed"},
             {"type", 2},
             {"primaryCondition",
              "$sim/flightmodel/position/indicated_airspeed < 180 and $kelvo/glideward/position/altitude_agl_ft > -10"},
             {"beginConditionMarker", approachBegin},
             {"endConditionMarker", "#TD-3000ms"},
             {"secondaryConditionMarker", "#TD_FIRST"}},
            {{"name", "Load"},
             {"type", 1},
             {"primaryCondition", "$sim/flightmodel2/misc/gforce_normal < 3"},
             {"beginConditionMarker", "#CH"},
             {"endConditionMarker", "#TAXI"},
             {"secondaryConditionMarker", "#TD_FIRST"}},
            {{"name", "Rollout"},
             {"type", 0},
             {"primaryCondition",
              "abs($kelvo/glideward/postion/pitch_ground) < 15 and "
              "$-kelvo/glideward/position/groundspeed_kn >= $kelvo/glideward/position/groundspeed_kn - 5"},
             {"beginConditionMarker", "#TD_FIRST"},
             {"endConditionMarker", "#TAXI"},
             {"secondaryConditionMarker", "#TD_FIRST"}},
        };
        profile.requirementGroups.emplace_back(
            ordered_json{{"name", "Group " + std::to_string(g)}, {"requirements", requirements}}, false);
    }
    return profile;
}

// The flight, second by second from the start of the recording: 253 s of
// descent from 3000 ft at 700 ft/min, a float of 10 s down to the runway, a
// rollout slowing by 0.7 kn a second from 135 kn until below taxi speed.
struct FlightState {
    double aglFt, groundspeedKn, pitch;
    bool onGround;
};
FlightState stateAt(double t) {
    constexpr double kFloatStart = 253, kTouchdown = 263;
    if (t < kFloatStart) return {3000 - 700.0 / 60 * t, 140, 2.5, false};
    const double floatAgl = 3000 - 700.0 / 60 * kFloatStart;
    if (t < kTouchdown) return {floatAgl * (kTouchdown - t) / (kTouchdown - kFloatStart), 135, 5, false};
    return {0, 135 - 0.7 * (t - kTouchdown), 1, true};
}

struct Recorded {
    std::deque<AllDref> recording;
    AircraftConfig profile;
};

// Flies the worst case through the plug-in and keeps what its recorder
// recorded (the plug-in's own analysis of it runs once meanwhile).
const Recorded& recorded() {
    static const Recorded flown = [] {
        simhost::Host& host = simhost::Host::instance();
        host.reset();
        const std::string simRoot = host.makeTemporarySimRoot();
        fs::copy(fixture::simFolder(), simRoot, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        host.setText("sim/aircraft/view/acf_ICAO", "A320");
        host.setText("sim/aircraft/view/acf_author", "Bench");
        host.set("sim/flightmodel/position/magnetic_variation", 0);
        host.set("sim/cockpit/radios/nav1_freq_hz", 11030);
        simhost::InProcessPlugin self;
        self.filePath = simRoot + "/Resources/plugins/Glideward/lin_x64/Glideward.xpl";
        self.entryPoints = simhost::EntryPoints::fromProcess();
        simhost::Plugin plugin = host.addInProcessPlugin(self);
        plugin.start();
        plugin.enable();
        host.setFrameDuration(kFrame);

        const Rwy_struct& runway = fixture::runway("XGAA", "27R");
        const double groundMetres = kElevationFt / kFeetPerMetre;
        double along = 263 * -140 * 0.514444 + 400;  // touching down 400 m past the threshold
        double previousMsl = 3000 + kElevationFt;
        for (double t = 0; t < 420; t += kFrame) {
            const FlightState s = stateAt(t);
            if (s.onGround && s.groundspeedKn < 25) break;
            const Position p = fixture::onRunway(runway, along, 1.5 * std::sin(t / 20));
            const double msl = s.aglFt + kElevationFt;
            host.set("sim/flightmodel/position/latitude", p[0]);
            host.set("sim/flightmodel/position/longitude", p[1]);
            host.set("sim/flightmodel/position/y_agl", s.aglFt / kFeetPerMetre);
            host.set("sim/flightmodel/position/elevation", groundMetres + s.aglFt / kFeetPerMetre);
            host.set("sim/flightmodel/position/groundspeed", s.groundspeedKn * 0.514444);
            host.set("sim/flightmodel/position/indicated_airspeed", s.groundspeedKn - 2);
            host.set("sim/flightmodel/position/vh_ind_fpm", (msl - previousMsl) / kFrame * 60);
            host.set("sim/flightmodel/position/true_theta", s.pitch);
            host.set("sim/flightmodel/position/true_psi", runway.rwyHDG_t);
            host.set("sim/cockpit2/gauges/indicators/ground_track_mag_pilot", runway.rwyHDG_t);
            host.set("sim/flightmodel/failures/onground_any", s.onGround ? 1 : 0);
            host.set("sim/flightmodel2/misc/gforce_normal", s.onGround && t < 264 ? 1.3 : 1.0);
            host.set("sim/cockpit/radios/nav1_hdef_dot", 0.1 * std::sin(t / 7));
            host.set("sim/cockpit/radios/nav1_vdef_dot", 0.1 * std::cos(t / 9));
            host.runFrames(1);
            along += s.groundspeedKn * 0.514444 * kFrame;
            previousMsl = msl;
        }
        Recorder* recorder = Recorder::Instance();
        recorder->joinAnalyses();
        Recorded result;
        if (!recorder->tapes.empty()) result.recording = recorder->tapes.front()->recording;
        result.profile = benchProfile();
        std::printf("recorded %zu samples over %.0f s, the analysis of the plug-in's own run: %s\n",
                    result.recording.size(),
                    result.recording.empty() ? 0.0
                                             : (result.recording.back().getTimestamp() -
                                                result.recording.front().getTimestamp())
                                                   .total_milliseconds() /
                                                   1000.0,
                    recorder->reportCount() == 0 ? "no report" : "a report");
        plugin.disable();
        return result;
    }();
    return flown;
}

void BM_LandingAnalysis(benchmark::State& state) {
    const Recorded& flown = recorded();
    if (flown.recording.empty()) state.SkipWithError("nothing was recorded");
    Recorder* recorder = Recorder::Instance();
    std::size_t groupsJudged = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tape = std::make_shared<Tape>();
        tape->recording = flown.recording;
        tape->report.analysis.aircraft = flown.profile;
        tape->handOver.anonymousUsageData = false;
        state.ResumeTiming();
        std::thread analysis([&tape, &cpuSeconds] {
            tape->analyse();
            // The analysis thread's own processor time: the shared machine's
            // other work shows in the real time only.
            timespec used{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
            cpuSeconds += static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
        });
        analysis.join();
        state.PauseTiming();
        groupsJudged = tape->report.messages.size();
        recorder->clearReports();
        recorder->lastRunway.reset();
        std::error_code ec;
        fs::remove_all(gw::kReportsFolder, ec);
        state.ResumeTiming();
    }
    if (groupsJudged != kGroups) state.SkipWithError("the analysis did not judge every group");
    state.counters["samples"] = static_cast<double>(flown.recording.size());
    state.counters["thread_cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LandingAnalysis)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
    return gw::bench::runWithHeadline(argc, argv, "BM_LandingAnalysis",
                                      "landing analysis of a worst-case 400 s tape (10 groups of 3 requirements)",
                                      gw::bench::HeadlineUnit::Milliseconds);
}
