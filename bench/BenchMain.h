// Runs a benchmark executable's registered benchmarks and ends with one
// headline line, the figure scripts/bench reports last.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

namespace gw::bench {

enum class HeadlineUnit { Microseconds, Milliseconds };

// Runs every registered benchmark (Google Benchmark flags are accepted) and
// prints, as the last line, "<label>: <value> <unit>" where value is the
// mean real time per iteration of `headlineBenchmark` in the given unit.
int runWithHeadline(int argc, char** argv, const std::string& headlineBenchmark,
                    const std::string& label, HeadlineUnit unit = HeadlineUnit::Microseconds);

// The middle value: on a shared machine it keeps the time other processes
// took out of a figure measured in batches.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace gw::bench
