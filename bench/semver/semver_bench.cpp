// Parsing versions from version documents and report files.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "online/semver.h"

static void BM_ParseVersion(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(semver::from_string("1.3.3-rc.2"));
}
BENCHMARK(BM_ParseVersion);

int main(int argc, char** argv) {
    return gw::bench::runWithHeadline(argc, argv, "BM_ParseVersion", "semver parse");
}
