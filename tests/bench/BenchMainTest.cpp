// The benchmark programs answer their arguments as scripts/bench does before
// it builds them (the script's answer and the program's, side by side), their
// headline is a figure of the runs measured, and their output says that the
// benchmark library's DEBUG warning is about the library.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "bench/BenchMain.h"

namespace fs = std::filesystem;

namespace {

struct Answer {
    std::optional<int> status;  // none: the program goes on to run
    std::string out;
    std::string err;
};

// The benchmark library keeps the program's name (argv[0]) for the reports
// of the rest of the process, so the name given to it must outlive the call.
char* keptProgramName(const std::string& name) {
    static std::deque<std::string> names;
    return names.emplace_back(name).data();
}

// A call of the program bench_NAME, through one of the readers of BenchMain.
template <typename Reader>
Answer program(const std::string& name, std::vector<std::string> arguments, Reader read) {
    std::vector<char*> argv{keptProgramName("/build/bench/" + name + "/bench_" + name)};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    Answer answer;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    answer.status = read(argc, argv.data());
    answer.out = ::testing::internal::GetCapturedStdout();
    answer.err = ::testing::internal::GetCapturedStderr();
    return answer;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

class BenchArguments : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/glideward-bench-main-XXXXXX";
        work = mkdtemp(pattern);
        fs::create_directories(work / "build");
        // Stand-ins for the set-up's fetch and the build: a call that should
        // be answered at once and goes on fails fast instead of building.
        fs::create_directories(work / "bin");
        for (const char* tool : {"cmake", "ninja", "npm"}) {
            writeFile(work / "bin" / tool, "#!/bin/sh\necho \"stand-in $0: the script went on to set up or build\" >&2\nexit 97\n");
            fs::permissions(work / "bin" / tool, fs::perms::owner_all);
        }
    }
    void TearDown() override { fs::remove_all(work); }

    // scripts/bench NAME ARGUMENTS, as a person calls it, with a build folder
    // of its own that stays empty and the stand-ins first on the PATH.
    Answer script(const std::string& name, const std::vector<std::string>& arguments) {
        std::string command = "PATH=" + quoted((work / "bin").string()) + ":\"$PATH\" GW_BUILD_ROOT=" +
                              quoted((work / "build").string()) + " " + quoted(GW_SOURCE_DIR "/scripts/bench") + " " + name;
        for (const std::string& a : arguments) command += " " + quoted(a);
        command += " 2>" + quoted((work / "err").string()) + " </dev/null";
        Answer answer;
        std::FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 512> buffer;
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) answer.out.append(buffer.data(), n);
        const int status = pclose(pipe);
        answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        answer.err = readFile(work / "err");
        EXPECT_TRUE(fs::is_empty(work / "build")) << "scripts/bench set something up for " << name;
        return answer;
    }

    fs::path work;
};

void expectSameAnswer(const Answer& script, const Answer& program, int status) {
    EXPECT_EQ(script.status, status) << script.err;
    EXPECT_EQ(program.status, script.status);
    EXPECT_EQ(program.out, script.out);
    EXPECT_EQ(program.err, script.err);
    if (status == 2) {
        EXPECT_EQ(script.out, "");
        EXPECT_EQ(std::count(script.err.begin(), script.err.end(), '\n'), 1) << script.err;
    }
}

std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& a : arguments) text += quoted(a) + " ";
    return text;
}

}  // namespace

TEST_F(BenchArguments, ABenchmarkOnTheLibraryAnswersAsTheScript) {
    const auto takeLibraryFlags = [](int argc, char** argv) { return gw::bench::takeLibraryFlags(argc, argv); };
    const std::string help = readFile(GW_SOURCE_DIR "/bench/semver/usage.txt");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"--benchmark_filter=BM_Parse", "-h"}, 0, ""},
        {{"--bogus", "--help"}, 0, ""},
        {{"--bogus"}, 2, "scripts/bench: semver does not take '--bogus'; see scripts/bench semver --help\n"},
        {{"--benchmark_filtr=BM"}, 2,
         "scripts/bench: semver does not take '--benchmark_filtr=BM'; see scripts/bench semver --help\n"},
        {{"--benchmark_filter=BM", "BM_Parse"}, 2,
         "scripts/bench: semver does not take 'BM_Parse'; see scripts/bench semver --help\n"},
        {{"--benchmark_repetitions=3", ""}, 2, "scripts/bench: semver does not take ''; see scripts/bench semver --help\n"},
        // Flags the library takes but measures nothing with, or one iteration only.
        {{"--benchmark_repetitions=0"}, 2,
         "scripts/bench: --benchmark_repetitions takes a whole number from 1 up, not '0'; see scripts/bench semver --help\n"},
        {{"--benchmark_filter=BM", "--benchmark_repetitions=000"}, 2,
         "scripts/bench: --benchmark_repetitions takes a whole number from 1 up, not '000'; see scripts/bench semver "
         "--help\n"},
        {{"--benchmark_repetitions=two"}, 2,
         "scripts/bench: --benchmark_repetitions takes a whole number from 1 up, not 'two'; see scripts/bench semver "
         "--help\n"},
        {{"--benchmark_min_time=0"}, 2,
         "scripts/bench: --benchmark_min_time takes a number of seconds from 0.01 up, not '0'; see scripts/bench semver "
         "--help\n"},
        {{"--benchmark_min_time=0.0099"}, 2,
         "scripts/bench: --benchmark_min_time takes a number of seconds from 0.01 up, not '0.0099'; see scripts/bench "
         "semver --help\n"},
        {{"--benchmark_min_time=.0"}, 2,
         "scripts/bench: --benchmark_min_time takes a number of seconds from 0.01 up, not '.0'; see scripts/bench "
         "semver --help\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        const Answer answer = script("semver", c.arguments);
        expectSameAnswer(answer, program("semver", c.arguments, takeLibraryFlags), c.status);
        EXPECT_EQ(answer.err, c.err);
        EXPECT_EQ(answer.out, c.status == 0 ? help : "");
    }
    // The library's flags and nothing else: the program goes on to run.
    EXPECT_FALSE(program("semver", {"--benchmark_filter=BM_Parse", "--benchmark_repetitions=2"}, takeLibraryFlags).status);
    EXPECT_FALSE(program("semver", {"--benchmark_min_time=0.01", "--benchmark_repetitions=1", "--benchmark_min_time=.5",
                                    "--benchmark_min_warmup_time=0"},
                         takeLibraryFlags)
                     .status);
}

TEST_F(BenchArguments, ABenchmarkWithoutOptionsAnswersAsTheScript) {
    const auto takeNoArguments = [](int argc, char** argv) { return gw::bench::takeNoArguments(argc, argv); };
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--benchmark_filter=BM"}, {"5"}, {"--bogus", "--seed"}}) {
        SCOPED_TRACE(joined(arguments));
        const Answer answer = script("flight", arguments);
        expectSameAnswer(answer, program("flight", arguments, takeNoArguments), 2);
        EXPECT_EQ(answer.err, "scripts/bench: flight does not take " + quoted(arguments[0]) +
                                  "; see scripts/bench flight --help\n");
    }
    EXPECT_FALSE(program("flight", {}, takeNoArguments).status);
}

TEST_F(BenchArguments, AnOptionOfTheBenchmarksOwnGoesAloneAsInTheScript) {
    std::string simRoot;
    const auto takeSimRoot = [&simRoot](int argc, char** argv) {
        return gw::bench::takeOwnOption(argc, argv, "--sim-root", simRoot);
    };
    const std::string see = "; see scripts/bench navdata --help\n";
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--sim-root"}, "scripts/bench: --sim-root needs a value" + see},
        {{"--sim-root", ""}, "scripts/bench: --sim-root needs a value, not an empty one" + see},
        {{"--sim-root", "/sim", "--benchmark_filter=BM"}, "scripts/bench: --sim-root takes no other options with it" + see},
        {{"--benchmark_filter=BM", "--sim-root", "/sim"}, "scripts/bench: --sim-root takes no other options with it" + see},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        const Answer answer = script("navdata", c.arguments);
        expectSameAnswer(answer, program("navdata", c.arguments, takeSimRoot), 2);
        EXPECT_EQ(answer.err, c.err);
    }
    EXPECT_FALSE(program("navdata", {"--sim-root", "/sim"}, takeSimRoot).status);
    EXPECT_EQ(simRoot, "/sim");
    simRoot.clear();
    EXPECT_FALSE(program("navdata", {"--benchmark_filter=BM"}, takeSimRoot).status);
    EXPECT_EQ(simRoot, "");
}

namespace {

// Each run of BM_Headline takes the next of these times for its one
// iteration: the repetitions of a run differ, their median is 2 ms.
constexpr double kRepetitionSeconds[] = {0.002, 0.001, 0.006};
int headlineRuns = 0;

void BM_Headline(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kRepetitionSeconds[headlineRuns % 3]);
    ++headlineRuns;
}
BENCHMARK(BM_Headline)->Iterations(1)->UseManualTime();

// Three iterations of 1, 2 and 3 ms in one run: a mean of 2 ms.
void BM_ThreeIterations(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) state.SetIterationTime(seconds += 0.001);
}
BENCHMARK(BM_ThreeIterations)->Iterations(3)->UseManualTime();

}  // namespace

// The headline is a figure of the runs measured: the one run, or the median
// of the repetitions, also where the library reports only their aggregates.
// It stands on 3 timed iterations or more, over all repetitions; with fewer
// the last line says so and the run fails.
TEST(BenchHeadline, IsTheRunOrTheMedianOfTheRepetitionsOfEnoughIterations) {
    const std::string tooFew = "headline: not measured: 1 timed iteration of BM_Headline, fewer than the 3 a figure "
                               "needs (a longer --benchmark_min_time or more --benchmark_repetitions give more)\n";
    const std::string twoOf = "headline: not measured: 2 timed iterations of BM_Headline, fewer than the 3 a figure "
                              "needs (a longer --benchmark_min_time or more --benchmark_repetitions give more)\n";
    const struct {
        std::string benchmark;
        std::vector<std::string> flags;
        int status;
        std::string lastLine;
    } cases[] = {
        {"BM_Headline", {"--benchmark_repetitions=1"}, 1, tooFew},
        {"BM_Headline", {"--benchmark_repetitions=2"}, 1, twoOf},
        {"BM_Headline", {"--benchmark_repetitions=3"}, 0, "headline: 2000.000 us\n"},
        {"BM_Headline", {"--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"}, 0,
         "headline: 2000.000 us\n"},
        {"BM_Headline", {"--benchmark_repetitions=3", "--benchmark_display_aggregates_only=true"}, 0,
         "headline: 2000.000 us\n"},
        {"BM_ThreeIterations", {"--benchmark_repetitions=1"}, 0, "headline: 2000.000 us\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.benchmark + " " + joined(c.flags));
        // The library's flags stay as the last call set them: each call sets all.
        std::vector<std::string> arguments = {"--benchmark_filter=^" + c.benchmark + "/",
                                              "--benchmark_enable_random_interleaving=false",
                                              "--benchmark_report_aggregates_only=false",
                                              "--benchmark_display_aggregates_only=false"};
        arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
        std::vector<char*> argv{keptProgramName("bench_headline")};
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        headlineRuns = 0;
        ::testing::internal::CaptureStdout();
        const int status = gw::bench::runWithHeadline(static_cast<int>(argv.size()) - 1, argv.data(), c.benchmark,
                                                      "headline");
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status) << out;
        EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), c.lastLine) << out;
    }
}

// scripts/bench checks the library's flags against the library's own list
// of them, bench/library-flags.txt: the list must be this library's.
TEST(BenchLibraryFlags, TheScriptsListIsTheLibrarysOwn) {
    ::testing::internal::CaptureStdout();
    benchmark::PrintDefaultHelp();
    EXPECT_EQ(readFile(GW_SOURCE_DIR "/bench/library-flags.txt"), ::testing::internal::GetCapturedStdout());
}

// Debian builds the benchmark library without NDEBUG, and the library warns
// of its own build at the top of every run; the line under the warning says
// whose build that is. Nothing else of the library's context changes.
TEST(BenchReporter, SaysUnderTheLibrarysDebugWarningThatItIsTheLibrarysBuild) {
    const benchmark::BenchmarkReporter::Context context;
    std::ostringstream out, err, plainOut, plainErr;
    gw::bench::Reporter reporter;
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&err);
    benchmark::ConsoleReporter plain(benchmark::ConsoleReporter::OO_Tabular);
    plain.SetOutputStream(&plainOut);
    plain.SetErrorStream(&plainErr);
    ASSERT_TRUE(reporter.ReportContext(context));
    ASSERT_TRUE(plain.ReportContext(context));

    const std::string warning = "***WARNING*** Library was built as DEBUG. Timings may be affected.\n";
    if (plainErr.str().find(warning) == std::string::npos) GTEST_SKIP() << "this benchmark library gives no such warning";
    const std::string note = "              (that is the benchmark library's own build, as Debian ships it; the code "
                             "measured here is built for release)\n";
    std::string text = err.str();
    const std::size_t at = text.find(warning + note);
    ASSERT_NE(at, std::string::npos) << text;
    text.erase(at + warning.size(), note.size());
    // The same lines but for the date and the load, which may have moved on.
    const auto steady = [](const std::string& context) {
        static const std::regex kMoving("[0-9]{4}-[0-9]{2}-[0-9]{2}T.*|Load Average: .*");
        std::istringstream lines(context);
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (!std::regex_match(line, kMoving)) kept += line + "\n";
        return kept;
    };
    EXPECT_EQ(steady(text), steady(plainErr.str()));
    EXPECT_EQ(out.str(), plainOut.str());
}
