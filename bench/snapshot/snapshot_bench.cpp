// The recorder's per-frame work on the live snapshot: refresh every holder and
// take the copy that becomes a recorded sample (every frame below 20 m); and
// what thousands of names cost the simulator thread, published or not: the
// refreshes after a worker's copy asked for them, a profile reading that
// lists them, the refresh with the most names held, and the main loop's
// check each second once they are remembered as looked up in vain.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>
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

// The worst of the frames `frame` runs, one a call, while `more` (not timed)
// answers true: of those in which no other program took the processor
// (counted apart in `preempted`); `frames` counts them all.
struct WorstFrame {
    std::chrono::duration<double> worst{0};
    int frames = 0;
    int preempted = 0;

    void run(const std::function<void()>& frame, const std::function<bool()>& more) {
        do {
            const long before = preemptions();
            const auto start = std::chrono::steady_clock::now();
            frame();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            ++frames;
            if (preemptions() != before) {
                ++preempted;
                continue;
            }
            worst = std::max(worst, took);
        } while (more());
    }
};

// A live snapshot as the recorder holds it with the profile's 30 names, and
// a worker's copy of it that asked for each of `names`.
AllDref liveAfterAsks(const std::vector<std::string>& names) {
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
    return live;
}

// The recorder's refreshes, one a frame, until no name asked for waits.
void refreshWhileNamesWait(AllDref& live, WorstFrame& frames) {
    frames.run([&] { live.update(); }, [&] { return !live.pendingNames().empty(); });
}

void reportWorst(benchmark::State& state, const WorstFrame& frames, int runs) {
    state.counters["frames"] = frames.frames / std::max(runs, 1);
    state.counters["preempted"] = frames.preempted;
}

// A worker's copy of a fresh live snapshot asks for each name; the
// recorder's refreshes look them up a share at a time. The time is the worst
// refresh until every name is looked up (or left out for want of room), of
// those in which no other program took the processor ("preempted" counts
// those apart).
void worstRefreshAfterAsks(benchmark::State& state, const std::vector<std::string>& names) {
    WorstFrame frames;
    int runs = 0;
    for (auto _ : state) {
        AllDref live = liveAfterAsks(names);
        WorstFrame run;
        refreshWhileNamesWait(live, run);
        frames.frames += run.frames;
        frames.preempted += run.preempted;
        ++runs;
        state.SetIterationTime(run.worst.count());
    }
    reportWorst(state, frames, runs);
}

// 10,000 names nobody publishes.
void BM_WorstRefreshAfterAsks(benchmark::State& state) { worstRefreshAfterAsks(state, unknownNames()); }
BENCHMARK(BM_WorstRefreshAfterAsks)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

// 10,000 names the aircraft publishes.
const std::vector<std::string>& publishedNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> published;
        for (int i = 0; i < kUnknownNames; ++i) {
            published.push_back("aircraft/published/value_" + std::to_string(i));
            hostdata::defineFloat(published.back(), static_cast<float>(i));
        }
        return published;
    }();
    return names;
}

void BM_WorstRefreshAfterPublishedAsks(benchmark::State& state) { worstRefreshAfterAsks(state, publishedNames()); }
BENCHMARK(BM_WorstRefreshAfterPublishedAsks)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

// One profile reading whose replacement list names 10,000 published
// datarefs: the worst of its frame (the live snapshot's initialisation) and
// the refreshes after it until each name is held or left out.
void BM_ProfileReadingWithPublishedNames(benchmark::State& state) {
    std::vector<std::string> names = addedNames();
    names.insert(names.end(), publishedNames().begin(), publishedNames().end());
    WorstFrame frames;
    int runs = 0;
    std::size_t held = 0;
    for (auto _ : state) {
        AllDref live(AllDref::Role::Live);
        live.init(addedNames());
        live.update();
        WorstFrame run;
        bool initialised = false;
        std::size_t lastHeld = 0;
        // The list as the recorder hands it over, made from the profile
        // before (the profile's reading is not measured here).
        std::vector<std::string> list = names;
        run.run(
            [&] {
                if (initialised) {
                    live.update();
                    return;
                }
                live.init(std::move(list));
                initialised = true;
            },
            [&] {
                const std::size_t now = live.heldNames().size();
                const bool grew = now != lastHeld;
                lastHeld = now;
                return grew;
            });
        held = lastHeld;
        frames.frames += run.frames;
        frames.preempted += run.preempted;
        ++runs;
        state.SetIterationTime(run.worst.count());
    }
    state.counters["held"] = static_cast<double>(held);
    reportWorst(state, frames, runs);
}
BENCHMARK(BM_ProfileReadingWithPublishedNames)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

// The recorder's refresh and copy of every frame below 20 m with the most
// names a profile can make the live snapshot hold.
void BM_MostNamesHeldRefreshAndCopy(benchmark::State& state) {
    AllDref live(AllDref::Role::Live);
    live.init(publishedNames());
    while (live.heldNames().size() < AllDref::kMaxNamesHeld) live.update();
    for (auto _ : state) {
        live.update();
        AllDref sample(live);
        benchmark::DoNotOptimize(sample);
    }
    state.counters["held"] = static_cast<double>(live.heldNames().size());
}
BENCHMARK(BM_MostNamesHeldRefreshAndCopy)->Unit(benchmark::kMicrosecond);

// A worker's copy asked for 10,000 names nobody publishes, which the
// simulator thread then looked up in vain elsewhere (the settings' "Check",
// the debug window, a take-over gathering names); and the same asks left
// behind by a profile reading. The worst refresh until nothing waits.
void BM_RefreshAfterAsksLookedUpElsewhere(benchmark::State& state) {
    const std::vector<std::string> names = unknownNames();
    std::chrono::duration<double> worstAfterNewList{0};
    WorstFrame frames;
    int runs = 0;
    for (auto _ : state) {
        AllDref live = liveAfterAsks(names);
        for (const std::string& name : names) {
            try {
                live.getAdditional(name, false);
            } catch (const AdditionalDatarefNotFoundException&) {
            }
        }
        WorstFrame run;
        refreshWhileNamesWait(live, run);
        AllDref replaced = liveAfterAsks(unknownNames());
        replaced.init(addedNames());
        WorstFrame afterNewList;
        // The names asked for the list replaced are dropped a share at each
        // refresh: as many refreshes as that takes.
        int left = kUnknownNames / static_cast<int>(SnapshotNames::kStaleAsksDroppedPerRefresh) + 1;
        afterNewList.run([&] { replaced.update(); }, [&] { return --left > 0; });
        worstAfterNewList = std::max(worstAfterNewList, afterNewList.worst);
        frames.frames += run.frames;
        frames.preempted += run.preempted + afterNewList.preempted;
        ++runs;
        state.SetIterationTime(std::max(run.worst, afterNewList.worst).count());
    }
    state.counters["after_new_list_us"] = worstAfterNewList.count() * 1e6;
    reportWorst(state, frames, runs);
}
BENCHMARK(BM_RefreshAfterAsksLookedUpElsewhere)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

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
