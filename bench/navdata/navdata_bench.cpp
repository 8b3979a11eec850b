// Loading the navigation files of a world-sized simulator folder against a
// plain line-by-line read of the same files, one nearby search over the world
// list, and the memory the loaded lists take. With --sim-root DIR the same
// load runs over any simulator folder instead (bench/navdata/usage.txt).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/BenchMain.h"
#include "navdata/NavDataFiles.h"
#include "navdata/NearbySearch.h"

namespace fs = std::filesystem;

namespace {

// The world folder is fixed at build time; every world benchmark checks that its default airport
// file opens before relying on it.
const fs::path kWorld = GW_NAVDATA_WORLD_DIR;

// What the two readers fill: the airport reader fills `airports` and `icaos`, the navaid reader
// fills `navaids`, so one Lists can take either load or both.
struct Lists {
    std::vector<Apt_struct> airports;
    std::unordered_set<std::string> icaos;
    std::vector<XPNavAid> navaids;
};

// Bytes malloc has handed out and not yet freed, as glibc counts them; only differences taken
// around a load are used, so other allocations made in between count too.
std::size_t heapInUse() { return mallinfo2().uordblks; }

// A path counts as present only if it opens for reading, the same test used for each choice below.
bool opens(const fs::path& path) { return std::ifstream(path).is_open(); }

// The files the readers open for a simulator folder, in their order (the same
// choice of paths as the readers make).
std::vector<fs::path> navigationFiles(const fs::path& root, bool withNavaids) {
    // The scenery packs list itself is read first, so it is listed first when it opens.
    std::vector<fs::path> files;
    if (opens(root / navpaths::sceneryPacks)) files.push_back(root / navpaths::sceneryPacks);
    for (const std::string& pack : readSceneryPacks(root)) {
        const fs::path relative = root / pack / navpaths::packAirports;
        const fs::path absolute = fs::path(pack) / navpaths::packAirports;
        // A pack's airport file is tried under the root first, then with the pack taken as a path
        // of its own; a pack where neither opens adds no file.
        if (opens(relative))
            files.push_back(relative);
        else if (opens(absolute))
            files.push_back(absolute);
    }
    // The default airport file is always listed, even when it does not open; plainRead then reads
    // no lines from it.
    files.push_back(root / navpaths::defaultAirports);
    // Only one navaid file is read: the custom one if it opens, otherwise the default.
    if (withNavaids)
        files.push_back(opens(root / navpaths::customNavaids) ? root / navpaths::customNavaids
                                                              : root / navpaths::defaultNavaids);
    return files;
}

// What any program reading these files line by line has to pay.
std::size_t plainRead(const std::vector<fs::path>& files) {
    // A file that fails to open adds zero lines, since getline fails at once.
    std::size_t lines = 0;
    std::string line;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        while (std::getline(in, line)) ++lines;
    }
    return lines;
}

void loadAirports(const fs::path& root, Lists& lists) {
    // Fresh flags on every call: the first airport is marked pending, and the stop flag is never
    // set, so readAll goes through every file.
    std::atomic<bool> firstAirportPending{true};
    const std::atomic<bool> stopRequested{false};
    AirportFileReader(lists.airports, lists.icaos, firstAirportPending, stopRequested, root).readAll();
}

void loadNavaids(const fs::path& root, Lists& lists) {
    const std::atomic<bool> stopRequested{false};
    NavaidFileReader(lists.navaids, stopRequested, root).readAll();
}

// Counts runway entries; runSimRoot halves this for runways, so each entry here is one landing
// direction.
std::size_t runwayDirections(const Lists& lists) {
    std::size_t n = 0;
    for (const auto& a : lists.airports) n += a.runways.size();
    return n;
}

// Loaded once on first use and kept for the whole process, so the search benchmarks time only the
// search, never the load.
const Lists& worldLists() {
    static const Lists lists = [] {
        Lists l;
        loadAirports(kWorld, l);
        loadNavaids(kWorld, l);
        return l;
    }();
    return lists;
}

void requireWorld(benchmark::State& state) {
    // Skipping with an error stops the benchmark's iterations; code before and after its loop
    // still runs.
    if (!opens(kWorld / navpaths::defaultAirports))
        state.SkipWithError("world files missing: build the target navdata_world");
}

void BM_PlainReadWorldAirports(benchmark::State& state) {
    requireWorld(state);
    const std::vector<fs::path> files = navigationFiles(kWorld, false);
    std::size_t lines = 0;
    // The count is assigned inside DoNotOptimize so the read is not dropped and the last
    // iteration's count reaches the counter.
    for (auto _ : state) benchmark::DoNotOptimize(lines = plainRead(files));
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_PlainReadWorldAirports)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadWorldAirports(benchmark::State& state) {
    requireWorld(state);
    std::size_t airports = 0, directions = 0, bytes = 0;
    for (auto _ : state) {
        // Building the empty lists and reading the heap stay outside the timing, so only the
        // reader's work is timed; bytes is the heap growth the load left, for example 180e6 before
        // and 240e6 after gives 60 MB.
        state.PauseTiming();
        Lists lists;
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        loadAirports(kWorld, lists);
        state.PauseTiming();
        bytes = heapInUse() - before;
        airports = lists.airports.size();
        directions = runwayDirections(lists);
        lists = Lists();  // freed outside the timing
        state.ResumeTiming();
    }
    state.counters["airports"] = static_cast<double>(airports);
    state.counters["runway_dirs"] = static_cast<double>(directions);
    state.counters["list_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_LoadWorldAirports)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadWorldNavaids(benchmark::State& state) {
    requireWorld(state);
    std::size_t navaids = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Lists lists;
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        loadNavaids(kWorld, lists);
        state.PauseTiming();
        bytes = heapInUse() - before;
        navaids = lists.navaids.size();
        // Assigning empty lists frees the loaded ones while timing is paused, as in the airport
        // load.
        lists = Lists();
        state.ResumeTiming();
    }
    state.counters["navaids"] = static_cast<double>(navaids);
    state.counters["list_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_LoadWorldNavaids)->Unit(benchmark::kMillisecond);

void BM_NearbyAirportSearchWorld(benchmark::State& state) {
    requireWorld(state);
    const Lists& lists = worldLists();
    // Around the first airport, so the search also copies what it finds.
    const Rwy_end_struct& at = lists.airports.front().runways.front().begin;
    std::size_t found = 0;
    for (auto _ : state) {
        // The result is taken by value, so its copies of the found airports are part of each timed
        // iteration.
        auto nearby = findNearbyAirports(lists.airports, at.lat, at.lon);
        found = nearby.size();
        benchmark::DoNotOptimize(nearby);
    }
    state.counters["airports"] = static_cast<double>(lists.airports.size());
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_NearbyAirportSearchWorld)->Unit(benchmark::kMicrosecond);

void BM_NearbyNavaidSearchWorld(benchmark::State& state) {
    requireWorld(state);
    const Lists& lists = worldLists();
    const XPNavAid& at = lists.navaids.front();
    for (auto _ : state) benchmark::DoNotOptimize(findNearbyNavaids(lists.navaids, at.lat, at.lon));
    state.counters["navaids"] = static_cast<double>(lists.navaids.size());
}
BENCHMARK(BM_NearbyNavaidSearchWorld)->Unit(benchmark::kMicrosecond);

// Prints like the console reporter and keeps each benchmark's mean time.
class RatioReporter : public gw::bench::Reporter {
public:
    // The console output is kept as is; only plain iteration runs with at least one iteration and
    // no error are recorded, their per-iteration real time turned into seconds, e.g. 250 in
    // milliseconds divided by 1e3 gives 0.25 s.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            results_.push_back({run.benchmark_name(), seconds, run.counters});
        }
    }

    // Matches on a name prefix, since run names can carry suffixes after the function's name; only
    // the first matching run is searched for the key, and the pointer stays valid only while
    // results_ does not grow.
    const benchmark::Counter* counter(const std::string& name, const std::string& key) const {
        for (const auto& r : results_)
            if (r.name.rfind(name, 0) == 0) {
                const auto it = r.counters.find(key);
                return it == r.counters.end() ? nullptr : &it->second;
            }
        return nullptr;
    }

    // Returns -1 when no run matched, which runWorld treats as not measured.
    double seconds(const std::string& name) const {
        for (const auto& r : results_)
            if (r.name.rfind(name, 0) == 0) return r.seconds;
        return -1;
    }

private:
    struct Result {
        std::string name;
        double seconds;
        benchmark::UserCounters counters;
    };
    std::vector<Result> results_;
};

// The load against the plain read, alternating, each at its best: on a shared
// machine the load of other programs changes from one second to the next, and
// only runs made side by side compare.
struct SideBySide {
    // Start far above any real time, so the first measured run always replaces them.
    double load = 1e300;
    double plain = 1e300;
};

SideBySide alternatingBest(int pairs) {
    const std::vector<fs::path> files = navigationFiles(kWorld, false);
    SideBySide best;
    // Each pair reads plainly and then loads, one right after the other, and each side keeps its
    // minimum, so both minima come from the same stretch of machine load.
    for (int i = 0; i < pairs; ++i) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plainRead(files));
        best.plain = std::min(best.plain, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        Lists lists;
        start = std::chrono::steady_clock::now();
        loadAirports(kWorld, lists);
        best.load = std::min(best.load, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }  // each run's lists are freed outside the timing
    return best;
}

int runWorld(int argc, char** argv) {
    // Library flags are taken first; if they end the program, their exit code is returned before
    // any benchmark runs.
    if (const std::optional<int> end = gw::bench::takeLibraryFlags(argc, argv)) return *end;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The figures come from the reporter's recorded runs; any benchmark that was skipped or
    // filtered out leaves its line unprinted.
    const double search = reporter.seconds("BM_NearbyAirportSearchWorld");
    const auto* airports = reporter.counter("BM_LoadWorldAirports", "airports");
    const auto* listMB = reporter.counter("BM_LoadWorldAirports", "list_MB");
    const auto* navMB = reporter.counter("BM_LoadWorldNavaids", "list_MB");
    if (airports && listMB)
        std::printf("world airport list: %.0f airports, %.1f MB\n", airports->value, listMB->value);
    if (navMB) std::printf("world navaid list: %.1f MB\n", navMB->value);
    if (search > 0) std::printf("nearby airport search over the world list: %.0f us\n", search * 1e6);
    // Without the world files the ratio cannot be taken, and the program exits with 1 even after
    // printing the other figures.
    if (!opens(kWorld / navpaths::defaultAirports)) {
        std::printf("world apt.dat load / plain read: not run\n");
        return 1;
    }
    constexpr int kPairs = 15;
    const SideBySide best = alternatingBest(kPairs);
    std::printf("world apt.dat load %.0f ms, plain read %.0f ms (best of %d alternating runs)\n", best.load * 1e3,
                best.plain * 1e3, kPairs);
    std::printf("world apt.dat load / plain read: %.2f\n", best.load / best.plain);
    return 0;
}

template <typename Fn>
double bestSeconds(int runs, Fn fn) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

int runSimRoot(const char* program, const fs::path& root) {
    // A path that is not a folder is refused before any file is touched.
    if (!fs::is_directory(root)) return gw::bench::refuseCall(program, "not a folder: " + fs::absolute(root).string());
    const std::vector<fs::path> files = navigationFiles(root, true);
    plainRead(files);  // the files into the page cache, as for a second start of the simulator

    constexpr int kRuns = 5;
    std::size_t lines = 0;
    const double plain = bestSeconds(kRuns, [&] { lines = plainRead(files); });
    Lists loaded;
    std::size_t bytes = 0;
    double load = 1e300;
    // Each run loads into fresh lists, so the memory figure is the last run's growth, and `loaded`
    // keeps the last run's lists for the counts below.
    for (int i = 0; i < kRuns; ++i) {
        Lists lists;
        const std::size_t before = heapInUse();
        const auto start = std::chrono::steady_clock::now();
        loadAirports(root, lists);
        loadNavaids(root, lists);
        load = std::min(load, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        bytes = heapInUse() - before;
        loaded = std::move(lists);  // the previous run's lists are freed outside the timing
    }

    std::size_t localizers = 0, glideslopes = 0;
    // Every navaid that is not a glideslope is counted as a localizer.
    for (const auto& n : loaded.navaids) (n.kind() == NavaidKind::Glideslope ? glideslopes : localizers)++;
    std::printf("simulator folder: %s\n", root.c_str());
    std::printf("files read: %zu (%zu lines)\n", files.size(), lines);
    std::printf("airports: %zu\n", loaded.airports.size());
    // Each runway has two landing directions, hence the halving.
    std::printf("runways: %zu (%zu landing directions)\n", runwayDirections(loaded) / 2, runwayDirections(loaded));
    std::printf("approach navaids: %zu (%zu localizers, %zu glideslopes)\n", loaded.navaids.size(), localizers,
                glideslopes);
    std::printf("lists in memory: %.1f MB\n", static_cast<double>(bytes) / 1e6);
    // A load of nothing is no figure of a load.
    if (loaded.airports.empty() || loaded.navaids.empty()) {
        // The message names what is missing: with neither list loaded it reads "no airport and no
        // navaid loaded".
        std::printf("load / plain read: not measured: no %s loaded from %s\n",
                    loaded.airports.empty() ? (loaded.navaids.empty() ? "airport and no navaid" : "airport")
                                            : "navaid",
                    root.c_str());
        return 1;
    }
    std::printf("load time: %.1f ms\n", load * 1e3);
    std::printf("plain read time: %.1f ms\n", plain * 1e3);
    std::printf("load / plain read: %.2f\n", load / plain);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string simRoot;
    // The program's own option is taken out of argv first; without it the world benchmarks run
    // with the remaining flags, otherwise only the folder given is measured.
    if (const std::optional<int> end = gw::bench::takeOwnOption(argc, argv, "--sim-root", simRoot)) return *end;
    return simRoot.empty() ? runWorld(argc, argv) : runSimRoot(argv[0], simRoot);
}
