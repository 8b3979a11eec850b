// One condition evaluated against a recorded sample, as the tape analysis does
// at every sample between two markers of a landing.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "core/AllDref.h"
#include "core/HostDatarefs.h"
#include "rules/ConditionCheck.h"

namespace {
AllDref& recordedSample() {
    static AllDref sample = [] {
        hostdata::defineBuiltinDatarefs();
        AllDref live(AllDref::Role::Live);
        live.init({});
        live.update();
        return AllDref(live);
    }();
    return sample;
}

void evaluate(benchmark::State& state, const char* text) {
    ConditionCheck condition;
    condition.setDrefSource(&recordedSample());
    if (!condition.setCondition(text)) state.SkipWithError("condition does not evaluate");
    for (auto _ : state) benchmark::DoNotOptimize(condition.isMet());
}

void BM_TypicalCondition(benchmark::State& state) {
    evaluate(state,
             "$sim/flightmodel/position/y_agl > 50 and "
             "$sim/flightmodel/position/indicated_airspeed < 180");
}
BENCHMARK(BM_TypicalCondition);

// Compile and value alone, without references to rewrite.
void BM_ConstantCondition(benchmark::State& state) { evaluate(state, "121.0 > 50 and 112.0 < 180"); }
BENCHMARK(BM_ConstantCondition);

void BM_ShortcutCondition(benchmark::State& state) { evaluate(state, "$.ft_ARTE > 50"); }
BENCHMARK(BM_ShortcutCondition);

// A text with a string range, which no shared shape serves: compiled as
// written at every evaluation.
void BM_StringRangeCondition(benchmark::State& state) {
    evaluate(state, "'27R'[0:1] == '27' and $sim/flightmodel/position/y_agl > 50");
}
BENCHMARK(BM_StringRangeCondition);
}  // namespace

int main(int argc, char** argv) {
    return gw::bench::runWithHeadline(argc, argv, "BM_TypicalCondition",
                                      "condition evaluation (two datarefs)");
}
