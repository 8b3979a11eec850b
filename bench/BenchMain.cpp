#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace gw::bench {

namespace {
// Prints like the console reporter and remembers the headline's time.
class HeadlineReporter : public benchmark::ConsoleReporter {
public:
    explicit HeadlineReporter(std::string name)
        : ConsoleReporter(OO_Tabular), name_(std::move(name)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.benchmark_name().rfind(name_, 0) == 0 && run.iterations > 0 &&
                run.run_type == Run::RT_Iteration) {
                // Adjusted times are in the run's own unit; convert to microseconds.
                microseconds_ = run.GetAdjustedRealTime() /
                                benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
                found_ = true;
            }
        }
    }

    bool found() const { return found_; }
    double microseconds() const { return microseconds_; }

private:
    std::string name_;
    bool found_ = false;
    double microseconds_ = 0;
};
}  // namespace

int runWithHeadline(int argc, char** argv, const std::string& headlineBenchmark,
                    const std::string& label, HeadlineUnit unit) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Plain output (no colour): the headline is read by scripts.
    HeadlineReporter reporter(headlineBenchmark);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!reporter.found()) {
        std::printf("%s: not run\n", label.c_str());
        return 1;
    }
    if (unit == HeadlineUnit::Milliseconds)
        std::printf("%s: %.1f ms\n", label.c_str(), reporter.microseconds() / 1000);
    else
        std::printf("%s: %.3f us\n", label.c_str(), reporter.microseconds());
    return 0;
}

}  // namespace gw::bench
