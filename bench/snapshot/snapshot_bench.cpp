// The recorder's per-frame work on the live snapshot: refresh every holder and
// take the copy that becomes a recorded sample (every frame below 20 m).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "core/AllDref.h"
#include "core/HostDatarefs.h"

namespace {
// The 25 built-in entries plus 30 names that a profile's conditions added,
// some of them arrays and texts as aircraft plug-ins publish them.
AllDref& liveSnapshot() {
    static AllDref live = [] {
        hostdata::defineBuiltinDatarefs();
        std::vector<std::string> added;
        for (int i = 0; i < 30; ++i) {
            const std::string name = "acf/systems/value_" + std::to_string(i);
            if (i % 10 == 7)
                hostdata::defineFloatArray(name, std::vector<float>(8, 1.0f));
            else if (i % 10 == 9)
                hostdata::defineBytes(name, "A320NEO");
            else
                hostdata::defineFloat(name, static_cast<float>(i));
            added.push_back(name);
        }
        AllDref snapshot(AllDref::Role::Live);
        snapshot.init(added);
        return snapshot;
    }();
    return live;
}

void BM_RefreshAndCopy(benchmark::State& state) {
    AllDref& live = liveSnapshot();
    for (auto _ : state) {
        live.update();
        AllDref sample(live);
        benchmark::DoNotOptimize(sample);
    }
}
BENCHMARK(BM_RefreshAndCopy);

void BM_Refresh(benchmark::State& state) {
    AllDref& live = liveSnapshot();
    for (auto _ : state) live.update();
}
BENCHMARK(BM_Refresh);

void BM_Copy(benchmark::State& state) {
    AllDref& live = liveSnapshot();
    for (auto _ : state) {
        AllDref sample(live);
        benchmark::DoNotOptimize(sample);
    }
}
BENCHMARK(BM_Copy);
}  // namespace

int main(int argc, char** argv) {
    return gw::bench::runWithHeadline(argc, argv, "BM_RefreshAndCopy",
                                      "snapshot refresh + copy (25 built-ins + 30 names)");
}
