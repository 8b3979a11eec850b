// The approach monitor's costs: one worker pass over a profile of 10
// live-capable groups of 3 requirements each, and one run of the monitor's
// loop on the simulator's thread during a descent below 1600 ft, where it
// copies the live snapshot for the worker every 0.5 s.
#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/ApproachMonitor.h"
#include "analysis/MonitorPass.h"
#include "analysis/Recorder.h"
#include "bench/BenchMain.h"
#include "core/HostDatarefs.h"
#include "rules/AircraftConfig.h"
#include "ui/HUDWindow.h"

using nlohmann::ordered_json;

namespace {
constexpr int kGroups = 10;
constexpr int kRequirementsPerGroup = 3;

// The simulator, the live snapshot and the profile, built once: every
// requirement reads a dataref of its own, and every one passes, so a pass
// evaluates all 60 conditions (secondary and primary).
void setUpOnce() {
    static const bool done = [] {
        hostdata::resetAsPlugin();
        hostdata::defineBuiltinDatarefs();
        AllDref& live = Recorder::Instance()->liveSnapshot;
        live.init({});
        std::lock_guard<std::mutex> lock(profileMutex());
        AircraftConfig& profile = *AircraftConfig::Instance();
        profile = AircraftConfig("A320", "Bench", false);
        for (int g = 0; g < kGroups; ++g) {
            ordered_json requirements = ordered_json::array();
            for (int r = 0; r < kRequirementsPerGroup; ++r) {
                const std::string name = "acf/monitor/value_" + std::to_string(g * kRequirementsPerGroup + r);
                hostdata::defineFloat(name, 100.0f);
                requirements.push_back({{"name", "Requirement " + std::to_string(r)},
                                        {"type", 1 + r % 2},
                                        {"primaryCondition", "$" + name + " < 1000"},
                                        {"secondaryCondition", "$sim/flightmodel/position/y_agl > 0"}});
            }
            profile.requirementGroups.emplace_back(
                ordered_json{{"name", "Group " + std::to_string(g)}, {"requirements", requirements}}, false);
        }
        live.update();
        return true;
    }();
    (void)done;
}

void BM_WorkerPass(benchmark::State& state) {
    setUpOnce();
    AllDref sample = Recorder::Instance()->liveSnapshot.workerCopy();
    std::atomic<bool> stop{false};
    auto& groups = AircraftConfig::Instance()->requirementGroups;
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(profileMutex());
        MonitorPassResult pass = evaluateLiveGroups(groups, sample, gw::utcNow(), stop);
        benchmark::DoNotOptimize(pass);
    }
}
BENCHMARK(BM_WorkerPass)->Unit(benchmark::kMicrosecond);

// One run of the loop at the given height and vertical speed, with the worker
// running beside it.
void runLoop(benchmark::State& state, double aglFt, double vsFpm) {
    setUpOnce();
    hostdata::setValue("kelvo/glideward/position/altitude_agl_ft", aglFt);
    hostdata::setValue("sim/flightmodel/position/vh_ind_fpm", vsFpm);
    Recorder::Instance()->liveSnapshot.update();
    ApproachMonitor* monitor = ApproachMonitor::Instance();
    monitor->start();
    for (auto _ : state)
        benchmark::DoNotOptimize(ApproachMonitor::ApproachMonitorCallback(0.5f, 0.02f, 0, monitor));
    monitor->stop();
    HUDWindow::Instance()->hide();
}

void BM_MonitorLoopDescending(benchmark::State& state) { runLoop(state, 1200, -700); }
BENCHMARK(BM_MonitorLoopDescending)->Unit(benchmark::kMicrosecond);

void BM_MonitorLoopCruise(benchmark::State& state) { runLoop(state, 8000, 0); }
BENCHMARK(BM_MonitorLoopCruise)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
    return gw::bench::runWithHeadline(argc, argv, "BM_MonitorLoopDescending",
                                      "approach monitor loop on the simulator thread (descending, with a copy)");
}
