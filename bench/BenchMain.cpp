/*
 * Answers a benchmark program's arguments and runs its benchmarks down to one headline line. Each
 * argument reader first scans for --help or -h and prints the embedded usage text; otherwise a
 * wrong call is refused through refuseCall with exit status 2. takeLibraryFlags also checks
 * repetition and minimum-time values before the library takes its own flags out of argv.
 * runWithHeadline runs everything through HeadlineReporter, which prints as the console reporter
 * does while keeping the headline benchmark's time and iteration count. It then prints either the
 * headline or why there is none.
 */
#include "bench/BenchMain.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>

// The program's help, bench/NAME/usage.txt (gw_add_benchmark embeds it).
extern const unsigned char gw_bench_usage_text[];
// The text is written by its size, so it needs no terminating zero.
extern const std::size_t gw_bench_usage_text_size;

namespace gw::bench {

namespace {

// Matched against the start of each line of the context output; the note is written right after a
// matching line.
const char* const kLibraryBuildWarning = "***WARNING*** Library was built as DEBUG";
const char* const kLibraryBuildNote =
    "              (that is the benchmark library's own build, as Debian ships it; the code measured here "
    "is built for release)\n";

// Prints like the console reporter and remembers the headline's time.
class HeadlineReporter : public Reporter {
public:
    explicit HeadlineReporter(std::string name) : name_(std::move(name)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Only runs whose names begin with the headline's name count: "BM_X" also matches
            // "BM_X/repeats:3". Runs with no iteration are passed over.
            if (run.benchmark_name().rfind(name_, 0) != 0 || run.iterations <= 0) continue;
            // Repeated, the median of the repetitions, which come first (or,
            // with the aggregates only, not at all).
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Other aggregates, such as mean or stddev, are skipped. Each iteration run overwrites
            // the time, so the last one stands, until a median is taken; after that, later
            // iteration runs are ignored.
            if (!median && (run.run_type != Run::RT_Iteration || fromMedian_)) continue;
            // Adjusted times are in the run's own unit; convert to microseconds.
            // A median's iterations are its repetitions, each of one iteration or more.
            if (median) repetitions_ = run.iterations;
            if (run.run_type == Run::RT_Iteration) {
                // The repetitions of one benchmark add up; another of the name's begins anew.
                timedIterations_ = (run.benchmark_name() == timedName_ ? timedIterations_ : 0) + run.iterations;
                timedName_ = run.benchmark_name();
            }
            // The adjusted time is in the run's unit. Dividing by the unit's multiplier gives
            // seconds, and 1e6 turns them into microseconds: 2.5 in kMillisecond (multiplier 1e3)
            // gives 2500.
            microseconds_ = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
            found_ = true;
            fromMedian_ = median;
        }
    }

    bool found() const { return found_; }
    // With the aggregates only there are no iteration runs, so the median's repetition count
    // stands alone: 5 repetitions give 5.
    long long timedIterations() const { return std::max<long long>(timedIterations_, repetitions_); }
    double microseconds() const { return microseconds_; }

private:
    std::string name_;
    bool found_ = false;
    bool fromMedian_ = false;
    double microseconds_ = 0;
    std::string timedName_;
    long long timedIterations_ = 0;
    long long repetitions_ = 0;
};

// The benchmark's name, from its program's: bench_NAME.
std::string benchmarkName(const char* program) {
    std::string name = program;
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole name is kept:
    // "/x/bench_foo" gives "foo".
    name = name.substr(name.rfind('/') + 1);
    return name.rfind("bench_", 0) == 0 ? name.substr(6) : name;
}

int refuseArgument(const char* program, const char* argument) {
    return refuseCall(program, benchmarkName(program) + " does not take '" + argument + "'");
}

// What the library takes but measures nothing with, or one iteration only:
// the problem, in scripts/bench's words, or nothing.
std::optional<std::string> meaninglessFlag(const std::string& argument) {
    // At least one non-zero digit: "0" and "00" fail, while "010" passes.
    static const std::regex kFromOne("[0-9]*[1-9][0-9]*");
    // A plain decimal with no sign, exponent or suffix ("0.5s" fails). The value must also be at
    // least kShortestMinTime, so "0.005" is refused.
    static const std::regex kSeconds("[0-9]+\\.?[0-9]*|\\.[0-9]+");
    const auto valueOf = [&argument](const std::string& flag) -> std::optional<std::string> {
        // Only the FLAG=value form is checked here; any other spelling is left to the library.
        if (argument.rfind(flag + "=", 0) != 0) return std::nullopt;
        return argument.substr(flag.size() + 1);
    };
    if (const auto value = valueOf("--benchmark_repetitions"); value && !std::regex_match(*value, kFromOne))
        return "--benchmark_repetitions takes a whole number from 1 up, not '" + *value + "'";
    if (const auto value = valueOf("--benchmark_min_time");
        value && !(std::regex_match(*value, kSeconds) && std::strtod(value->c_str(), nullptr) >= kShortestMinTime))
        return "--benchmark_min_time takes a number of seconds from 0.01 up, not '" + *value + "'";
    return std::nullopt;
}

bool answeredHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Help wins over every other argument, wherever it stands, and ends the program with 0.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fwrite(gw_bench_usage_text, 1, gw_bench_usage_text_size, stdout);
            return true;
        }
    }
    return false;
}

}  // namespace

int refuseCall(const char* program, const std::string& problem) {
    std::fprintf(stderr, "scripts/bench: %s; see scripts/bench %s --help\n", problem.c_str(),
                 benchmarkName(program).c_str());
    return 2;
}

// The console reporter writes its context to the error stream. It is captured in a string and then
// copied line by line, so the note can follow the warning line.
bool Reporter::ReportContext(const Context& context) {
    std::ostream& err = GetErrorStream();
    std::ostringstream text;
    SetErrorStream(&text);
    const bool reported = ConsoleReporter::ReportContext(context);
    // Restored before anything is written, so that later output does not go into the local string,
    // which ends with this call.
    SetErrorStream(&err);
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
        err << line << '\n';
        if (line.rfind(kLibraryBuildWarning, 0) == 0) err << kLibraryBuildNote;
    }
    return reported;
}

std::optional<int> takeNoArguments(int argc, char** argv) {
    if (answeredHelp(argc, argv)) return 0;
    // Only the first argument is named in the refusal.
    if (argc > 1) return refuseArgument(argv[0], argv[1]);
    return std::nullopt;
}

std::optional<int> takeLibraryFlags(int& argc, char** argv) {
    if (answeredHelp(argc, argv)) return 0;
    for (int i = 1; i < argc; ++i)
        if (const std::optional<std::string> problem = meaninglessFlag(argv[i])) return refuseCall(argv[0], *problem);
    // Initialize removes the flags it recognises from argv and lowers argc; anything left over is
    // refused, naming the first.
    benchmark::Initialize(&argc, argv);
    if (argc > 1) return refuseArgument(argv[0], argv[1]);
    return std::nullopt;
}

std::optional<int> takeOwnOption(int argc, char** argv, const std::string& option, std::string& value) {
    if (answeredHelp(argc, argv)) return 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != option) continue;
        if (i + 1 >= argc) return refuseCall(argv[0], option + " needs a value");
        if (!*argv[i + 1]) return refuseCall(argv[0], option + " needs a value, not an empty one");
        // argc 3 means program, option and value. This is checked only once the option is found;
        // without it the call passes and value stays as it was.
        if (argc != 3) return refuseCall(argv[0], option + " takes no other options with it");
        value = argv[i + 1];
        break;
    }
    return std::nullopt;
}

int runWithHeadline(int argc, char** argv, const std::string& headlineBenchmark,
                    const std::string& label, HeadlineUnit unit) {
    if (const std::optional<int> end = takeLibraryFlags(argc, argv)) return *end;
    // Plain output (no colour): the headline is read by scripts.
    HeadlineReporter reporter(headlineBenchmark);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // No run matched the name, for example when --benchmark_filter excluded it.
    if (!reporter.found()) {
        std::printf("%s: not run\n", label.c_str());
        return 1;
    }
    // Two repetitions of one iteration each give 2, so no figure is printed and the run fails.
    if (const long long timed = reporter.timedIterations(); timed < kFewestTimedIterations) {
        std::printf("%s: not measured: %lld timed iteration%s of %s, fewer than the %lld a figure needs (a longer "
                    "--benchmark_min_time or more --benchmark_repetitions give more)\n",
                    label.c_str(), timed, timed == 1 ? "" : "s", headlineBenchmark.c_str(), kFewestTimedIterations);
        return 1;
    }
    // 1234.5 us prints as "1.2 ms".
    if (unit == HeadlineUnit::Milliseconds)
        std::printf("%s: %.1f ms\n", label.c_str(), reporter.microseconds() / 1000);
    else
        std::printf("%s: %.3f us\n", label.c_str(), reporter.microseconds());
    return 0;
}

}  // namespace gw::bench
