// The recorder's per-frame work on the live snapshot: refresh every holder and
// take the copy that becomes a recorded sample (every frame below 20 m); and
// what thousands of names nobody publishes cost the simulator thread: the
// refreshes after a worker's copy asked for them, and the main loop's check
// each second once they are remembered as looked up in vain.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchMain.h"
#include "core/AllDref.h"
#include "core/HostDatarefs.h"

namespace {
// The 25 built-in entries plus 30 names that a profile's conditions added,
// some of them arrays and texts as aircraft plug-ins publish them.
std::vector<std::string> addedNames() {
    static const std::vector<std::string> names = [] {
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
        return added;
    }();
    return names;
}

AllDref& liveSnapshot() {
    static AllDref live = [] {
        AllDref snapshot(AllDref::Role::Live);
        snapshot.init(addedNames());
        return snapshot;
    }();
    return live;
}

// As many names as a server's profile may bring, none of them published.
constexpr int kUnknownNames = 10000;

std::vector<std::string> unknownNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kUnknownNames; ++i) names.push_back("server/profile/not_published_" + std::to_string(i));
    return names;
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

// How often the operating system took this thread's processor away so far.
long preemptions() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

// A worker's copy of a fresh live snapshot asks for 10,000 names nobody
// publishes; the recorder's refreshes look them up a share at a time. The
// time is the worst refresh until every name is looked up, of those in which
// no other program took the processor ("preempted" counts those apart).
void BM_WorstRefreshAfterAsks(benchmark::State& state) {
    const std::vector<std::string> names = unknownNames();
    int refreshes = 0;
    int preempted = 0;
    for (auto _ : state) {
        AllDref live(AllDref::Role::Live);
        live.init(addedNames());
        live.update();
        AllDref copy = live.workerCopy();
        std::thread worker([&] {
            for (const std::string& name : names) {
                try {
                    copy.getAdditional(name, false);
                } catch (const AdditionalDatarefNotFoundException&) {
                }
            }
        });
        worker.join();
        std::chrono::duration<double> worst{0};
        refreshes = 0;
        while (!live.pendingNames().empty()) {
            const long before = preemptions();
            const auto start = std::chrono::steady_clock::now();
            live.update();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            ++refreshes;
            if (preemptions() != before) {
                ++preempted;
                continue;
            }
            worst = std::max(worst, took);
        }
        state.SetIterationTime(worst.count());
    }
    state.counters["refreshes"] = refreshes;
    state.counters["preempted"] = preempted;
}
BENCHMARK(BM_WorstRefreshAfterAsks)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

// The main loop's check each second with 10,000 names remembered as looked
// up in vain; "kept_MB" is the heap they take.
void BM_CheckEachSecond(benchmark::State& state) {
    AllDref live(AllDref::Role::Live);
    live.init(addedNames());
    live.update();
    const std::size_t heapBefore = mallinfo2().uordblks;
    for (const std::string& name : unknownNames()) {
        try {
            live.getAdditional(name, false);
        } catch (const AdditionalDatarefNotFoundException&) {
        }
    }
    const std::size_t heapAfter = mallinfo2().uordblks;
    for (auto _ : state) benchmark::DoNotOptimize(live.takePublished());
    state.counters["remembered"] = static_cast<double>(live.namesLookedUpInVain());
    state.counters["kept_MB"] = static_cast<double>(heapAfter - heapBefore) / 1e6;
}
BENCHMARK(BM_CheckEachSecond)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
    return gw::bench::runWithHeadline(argc, argv, "BM_RefreshAndCopy",
                                      "snapshot refresh + copy (25 built-ins + 30 names)");
}
