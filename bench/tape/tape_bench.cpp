// A worst-case tape on the simulator's thread: a 400 s approach recorded
// every frame at 60 frames per second, 24,000 copies of the live snapshot
// with the default profile's names. Measures the heap a recorded sample takes
// and the time of one append (the copy of the live snapshot, the append and
// the trimming of the window).
#include <malloc.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/Tape.h"
#include "bench/BenchMain.h"
#include "core/AllDref.h"
#include "core/HostDatarefs.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kSamples = 400 * kFramesPerSecond;

// The replacement datarefs of the default profile, which join the built-in names.
std::vector<std::string> defaultProfileNames() {
    std::ifstream file(std::string(GW_SOURCE_DIR) + "/rules/default_profile.gwcfg");
    const nlohmann::json profile = nlohmann::json::parse(file);
    std::vector<std::string> names;
    for (const auto& pair : profile.at("replace_dref")) names.push_back(pair.at(1).get<std::string>());
    return names;
}

constexpr int kBatch = 1000;

std::size_t heapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> end = gw::bench::takeNoArguments(argc, argv)) return *end;
    hostdata::reset();
    hostdata::defineBuiltinDatarefs();
    simhost::Host& host = hostdata::host();
    host.setFrameDuration(1.0 / kFramesPerSecond);

    AllDref live(AllDref::Role::Live);
    live.init(defaultProfileNames());
    // The flight phase asks for the engines' state.
    live.getAdditional("sim/flightmodel/engine/ENGN_running", false);
    const std::size_t names = live.heldNames().size();

    auto tape = std::make_unique<Tape>();
    const std::size_t heapBefore = heapInUse();
    std::chrono::nanoseconds appending{0};
    std::vector<double> batches;  // microseconds per append
    for (int i = 0; i < kSamples; ++i) {
        host.runFrames(1);
        host.set("sim/time/total_running_time_sec", static_cast<double>(i) / kFramesPerSecond);
        live.update();
        const auto start = std::chrono::steady_clock::now();
        tape->add(live);
        appending += std::chrono::steady_clock::now() - start;
        if ((i + 1) % kBatch == 0) {
            batches.push_back(std::chrono::duration<double, std::micro>(appending).count() / kBatch);
            appending = {};
        }
    }
    const std::size_t heapAfter = heapInUse();
    if (tape->recording.size() != static_cast<std::size_t>(kSamples)) {
        std::fprintf(stderr, "the tape holds %zu samples, not %d\n", tape->recording.size(), kSamples);
        return 1;
    }
    const double bytesPerSample = static_cast<double>(heapAfter - heapBefore) / kSamples;
    const auto [fastest, slowest] = std::minmax_element(batches.begin(), batches.end());
    std::printf("tape: %d samples of %zu datarefs, %.1f MB on the heap\n", kSamples, names,
                static_cast<double>(heapAfter - heapBefore) / (1024 * 1024));
    std::printf("appends of %d batches of %d samples: %.2f to %.2f us each\n", static_cast<int>(batches.size()),
                kBatch, *fastest, *slowest);
    std::printf("tape append: %.0f bytes per recorded sample, %.2f us per appended sample\n", bytesPerSample,
                gw::bench::median(batches));
    return 0;
}
