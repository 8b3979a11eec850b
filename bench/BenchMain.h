// What every benchmark program shares: its arguments, answered as
// scripts/bench answers them, the library's console output, and the run that
// ends with one headline line, the figure scripts/bench reports last.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace gw::bench {

enum class HeadlineUnit { Microseconds, Milliseconds };

// Prints as the library's console reporter does, with a line under the
// library's "***WARNING*** Library was built as DEBUG": Debian builds the
// benchmark library itself that way; the code measured is built for release.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(OO_Tabular) {}
    bool ReportContext(const Context& context) override;
};

// The program's arguments, each reader answering as scripts/bench answers a
// call of the benchmark before it builds anything: --help or -h anywhere
// prints the program's help (usage.txt beside its sources); a wrong call gets
// one line, "scripts/bench: PROBLEM; see scripts/bench NAME --help", and exit
// status 2. Each returns the exit status when the program is to end there.

// For a program that takes no arguments.
std::optional<int> takeNoArguments(int argc, char** argv);

// For a program that runs through the library: takes the library's flags
// out of argv, but none that measures nothing (no repetition) or one
// iteration only (a minimum time below kShortestMinTime).
std::optional<int> takeLibraryFlags(int& argc, char** argv);

// The shortest --benchmark_min_time, in seconds: the library runs until a run
// lasts that long, and a shorter run ends after one iteration or a few, whose
// timing is mostly the timer's own start (a 20 ns parse timed alone reads
// about 10 us).
constexpr double kShortestMinTime = 0.01;

// For an option of the program's own that is a call of its own, OPTION VALUE
// and nothing else: `value` becomes its value when the call is that one.
std::optional<int> takeOwnOption(int argc, char** argv, const std::string& option, std::string& value);

// Answers a wrong call of the program as scripts/bench does; returns 2.
int refuseCall(const char* program, const std::string& problem);

// The fewest timed iterations a headline stands on, over all its repetitions:
// one or two are mostly what else the machine did at that moment.
constexpr long long kFewestTimedIterations = 3;

// Runs every registered benchmark (the library's flags are taken) and
// prints, as the last line, "<label>: <value> <unit>" where value is the
// mean real time per iteration of `headlineBenchmark` in the given unit (with
// repetitions, the median of theirs). Fewer than kFewestTimedIterations
// behind it leave no figure: the last line says so, and the run fails.
int runWithHeadline(int argc, char** argv, const std::string& headlineBenchmark,
                    const std::string& label, HeadlineUnit unit = HeadlineUnit::Microseconds);

// The middle value: on a shared machine it keeps the time other processes
// took out of a figure measured in batches.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace gw::bench
