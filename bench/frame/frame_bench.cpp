// The published datarefs' work per simulator frame near the ground: the
// handler's 46 values plus one cycle of the recorder's runway and approach
// detection, against the fixture world (XGAA and XGBB nearby, the aircraft
// rolling on XGAA 27R with NAV1 on its ILS, which shares its frequency with a
// second localizer). The simulator's frame is 16 ms at 60 fps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "analysis/Recorder.h"
#include "bench/BenchMain.h"
#include "core/CustomDatarefHandler.h"
#include "core/SimulatorThread.h"
#include "navdata/EarthNav.h"
#include "simhost/Host.h"

namespace fs = std::filesystem;

namespace {

struct FixtureWorld {
    std::unique_ptr<CustomDatarefHandler> handler;
    EarthNav* nav = nullptr;
};

// The headless simulator over a copy of the fixture folder, the handler, and
// the database run until both nearby lists are filled.
FixtureWorld& world() {
    static FixtureWorld w = [] {
        simhost::Host& host = simhost::Host::instance();
        host.reset();
        gw::recordSimulatorThread();
        const std::string root = host.makeTemporarySimRoot();
        fs::copy(fs::path(GW_FIXTURES_DIR) / "sim", root,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        simhost::InProcessPlugin self;
        self.name = "Glideward";
        host.addInProcessPlugin(self);

        // On the centre line, 900 m past the 27R threshold.
        host.set("sim/flightmodel/position/latitude", 45.49927285);
        host.set("sim/flightmodel/position/longitude", 10.00949230);
        host.set("sim/flightmodel/position/elevation", 98);
        host.set("sim/flightmodel/position/y_agl", 1.5);
        host.set("sim/flightmodel/position/groundspeed", 45);
        host.set("sim/flightmodel/position/true_airspeed", 47);
        host.set("sim/weather/wind_speed_kt", 6);
        host.set("sim/weather/wind_direction_degt", 250);
        host.set("sim/cockpit2/gauges/indicators/ground_track_mag_pilot", 270.03);
        host.set("sim/flightmodel/position/magnetic_variation", -2);
        host.set("sim/flightmodel/position/true_psi", 272);
        host.set("sim/cockpit/radios/nav1_freq_hz", 11030);

        FixtureWorld result;
        result.handler = std::make_unique<CustomDatarefHandler>();
        Recorder::Instance()->init();
        result.nav = EarthNav::Instance();
        result.nav->start();
        for (int second = 0; second < 300; ++second) {
            if (!result.nav->getNearbyApts().empty() && !result.nav->getNearbyNav().empty()) break;
            host.runFor(1.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        result.nav->stop();
        Recorder::Instance()->liveSnapshot.update();
        result.nav->updateOnRunway();
        result.nav->updateOnApproach();
        if (!result.nav->onRunway || result.nav->onApproach.size() != 2)
            std::fprintf(stderr, "fixture world not set up: runway %d, %zu navaids\n",
                         result.nav->onRunway.has_value(), result.nav->onApproach.size());
        return result;
    }();
    return w;
}

void BM_HandlerFrameWithDetection(benchmark::State& state) {
    FixtureWorld& w = world();
    for (auto _ : state) {
        w.handler->update();
        w.nav->updateOnRunway();
        w.nav->updateOnApproach();
    }
}
BENCHMARK(BM_HandlerFrameWithDetection);

void BM_HandlerFrame(benchmark::State& state) {
    FixtureWorld& w = world();
    for (auto _ : state) w.handler->update();
}
BENCHMARK(BM_HandlerFrame);

void BM_RunwayDetection(benchmark::State& state) {
    FixtureWorld& w = world();
    for (auto _ : state) w.nav->updateOnRunway();
}
BENCHMARK(BM_RunwayDetection);

void BM_ApproachDetection(benchmark::State& state) {
    FixtureWorld& w = world();
    for (auto _ : state) w.nav->updateOnApproach();
}
BENCHMARK(BM_ApproachDetection);

// The recorder's whole cycle as it runs today: the snapshot refresh too.
void BM_RecorderCycleWithHandlerFrame(benchmark::State& state) {
    FixtureWorld& w = world();
    for (auto _ : state) {
        w.handler->update();
        Recorder::Instance()->liveSnapshot.update();
        w.nav->updateOnRunway();
        w.nav->updateOnApproach();
    }
}
BENCHMARK(BM_RecorderCycleWithHandlerFrame);

}  // namespace

int main(int argc, char** argv) {
    return gw::bench::runWithHeadline(argc, argv, "BM_HandlerFrameWithDetection",
                                      "published datarefs per frame (46 values + runway and approach detection)");
}
