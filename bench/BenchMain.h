// Runs a benchmark executable's registered benchmarks and ends with one
// headline line, the figure scripts/bench reports last.
#pragma once
#include <string>

namespace gw::bench {

enum class HeadlineUnit { Microseconds, Milliseconds };

// Runs every registered benchmark (Google Benchmark flags are accepted) and
// prints, as the last line, "<label>: <value> <unit>" where value is the
// mean real time per iteration of `headlineBenchmark` in the given unit.
int runWithHeadline(int argc, char** argv, const std::string& headlineBenchmark,
                    const std::string& label, HeadlineUnit unit = HeadlineUnit::Microseconds);

}  // namespace gw::bench
