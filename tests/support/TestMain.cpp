// The main of every test program: GoogleTest's own run, except that a test
// that needs a process of its own (ProcessOfItsOwn.h) gets one whenever
// other tests are selected with it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ProcessOfItsOwn.h"

extern char** environ;

namespace gwtest {
namespace {

std::vector<std::string>& patternsOfTestsAlone() {
    static std::vector<std::string> patterns;
    return patterns;
}

// A GoogleTest filter pattern: '*' stands for any characters, '?' for one.
bool matchesPattern(const char* pattern, const char* name) {
    switch (*pattern) {
        case '\0': return *name == '\0';
        case '*': return matchesPattern(pattern + 1, name) || (*name != '\0' && matchesPattern(pattern, name + 1));
        case '?': return *name != '\0' && matchesPattern(pattern + 1, name + 1);
        default: return *name == *pattern && matchesPattern(pattern + 1, name + 1);
    }
}

// Patterns separated by ':'.
bool matchesAnyPattern(const std::string& patterns, const std::string& name) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = patterns.find(':', start);
        if (matchesPattern(patterns.substr(start, end - start).c_str(), name.c_str())) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

std::string fullName(const testing::TestInfo& test) {
    return std::string(test.test_suite_name()) + "." + test.name();
}

// Whether this run selects the test, by GoogleTest's rules: the filter
// (--gtest_filter or GTEST_FILTER) is positive patterns, then after a '-'
// negative ones; a disabled test runs only with --gtest_also_run_disabled_tests.
bool selected(const testing::TestInfo& test) {
    const std::string filter = GTEST_FLAG_GET(filter);
    const std::size_t dash = filter.find('-');
    const std::string name = fullName(test);
    if (dash == std::string::npos) {
        if (!matchesAnyPattern(filter, name)) return false;
    } else {
        const std::string positive = filter.substr(0, dash);
        if (!matchesAnyPattern(positive.empty() ? "*" : positive, name)) return false;
        if (matchesAnyPattern(filter.substr(dash + 1), name)) return false;
    }
    const std::string disabled = "DISABLED_*:*/DISABLED_*";
    return GTEST_FLAG_GET(also_run_disabled_tests) ||
           !(matchesAnyPattern(disabled, test.test_suite_name()) || matchesAnyPattern(disabled, test.name()));
}

template <typename Visit>
void forEachTest(Visit visit) {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) visit(*suite.GetTestInfo(t));
    }
}

bool needsAProcessOfItsOwn(const std::string& name) {
    for (const std::string& pattern : patternsOfTestsAlone())
        if (matchesPattern(pattern.c_str(), name.c_str())) return true;
    return false;
}

// The patterns that name no test of this program: a renamed suite would
// otherwise share processes again without a word.
std::vector<std::string> patternsMatchingNoTest() {
    std::vector<std::string> unmatched;
    for (const std::string& pattern : patternsOfTestsAlone()) {
        bool matched = false;
        forEachTest([&](const testing::TestInfo& test) {
            matched = matched || matchesPattern(pattern.c_str(), fullName(test).c_str());
        });
        if (!matched) unmatched.push_back(pattern);
    }
    return unmatched;
}

// Whether a command-line argument is the GoogleTest flag (any of its forms:
// --gtest_x, -gtest_x, /gtest_x, with or without a value).
bool isFlag(const std::string& argument, const std::string& flag) {
    const std::size_t start = argument.find_first_not_of("-/");
    if (start == std::string::npos || argument.compare(start, flag.size(), flag) != 0) return false;
    const std::size_t end = start + flag.size();
    return end == argument.size() || argument[end] == '=';
}

// The arguments of a process that runs one test: the caller's own, but for
// those that select, order, repeat or report the tests, which concern this
// process's run.
std::vector<std::string> argumentsForOneTest(const std::vector<std::string>& arguments, const std::string& test) {
    std::vector<std::string> kept;
    for (const std::string& argument : arguments) {
        const bool concernsTheRun = isFlag(argument, "gtest_filter") || isFlag(argument, "gtest_repeat") ||
                                    isFlag(argument, "gtest_shuffle") || isFlag(argument, "gtest_random_seed") ||
                                    isFlag(argument, "gtest_output");
        if (!concernsTheRun) kept.push_back(argument);
    }
    // Explicit, so that GTEST_REPEAT and GTEST_OUTPUT in the environment
    // neither repeat the test in its process nor overwrite this run's report.
    kept.push_back("--gtest_filter=" + test);
    kept.push_back("--gtest_repeat=1");
    kept.push_back("--gtest_output=");
    return kept;
}

// What a process of this program starts with: its command line, the
// working folder and the environment, as the tests run here may change them.
struct Start {
    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path folder;
    std::vector<std::string> environment;
};

// Runs the test in a new process of this program, started as this one was,
// and waits for it; its output goes where this process's goes. Empty when it
// passed, else what ended it.
std::string runInANewProcess(const Start& start, const std::string& test) {
    const std::vector<std::string> arguments = argumentsForOneTest(start.arguments, test);
    std::vector<char*> argv{const_cast<char*>(start.program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (const std::string& variable : start.environment) environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    std::error_code ignored;
    std::filesystem::current_path(start.folder, ignored);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = 0;
    // The executable itself, whatever folder argv[0] is relative to.
    if (const int error = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environment.data()))
        return "could not start: " + std::string(std::strerror(error));
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return "could not wait for it: " + std::string(std::strerror(errno));
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with status " + std::to_string(status);
}

std::string testsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " test" : " tests"); }

// Runs each test in a process of its own, as many times as --gtest_repeat
// says, and prints GoogleTest's kind of summary; true when all passed.
bool runEachAlone(const Start& start, const std::vector<std::string>& tests) {
    const int rounds = std::max(1, static_cast<int>(GTEST_FLAG_GET(repeat)));
    std::vector<std::string> failures;
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& test : tests) {
            std::printf("[ PROCESS  ] %s, in a process of its own\n", test.c_str());
            const std::string failure = runInANewProcess(start, test);
            if (!failure.empty()) failures.push_back(test + " (" + failure + ")");
        }
    }
    const std::size_t runs = tests.size() * static_cast<std::size_t>(rounds);
    std::printf("[==========] %s ran, each in a process of its own.\n", testsText(runs).c_str());
    std::printf("[  PASSED  ] %s.\n", testsText(runs - failures.size()).c_str());
    if (!failures.empty()) {
        std::printf("[  FAILED  ] %s, listed below:\n", testsText(failures.size()).c_str());
        for (const std::string& failure : failures) std::printf("[  FAILED  ] %s\n", failure.c_str());
    }
    std::fflush(stdout);
    return failures.empty();
}

}  // namespace

bool eachInAProcessOfItsOwn(const char* pattern) {
    patternsOfTestsAlone().emplace_back(pattern);
    return true;
}

}  // namespace gwtest

int main(int argc, char** argv) {
    using namespace gwtest;
    // Before GoogleTest takes its flags out of argv.
    Start start{argv[0], std::vector<std::string>(argv + 1, argv + argc), {}, {}};
    std::error_code noFolder;
    start.folder = std::filesystem::current_path(noFolder);
    for (char** variable = environ; *variable; ++variable) start.environment.emplace_back(*variable);
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    const std::vector<std::string> unmatched = patternsMatchingNoTest();
    for (const std::string& pattern : unmatched)
        std::printf("The tests that need a process of their own, \"%s\", are no tests of this program.\n",
                    pattern.c_str());
    if (!unmatched.empty()) return 1;

    std::size_t selectedCount = 0;
    std::vector<std::string> alone;
    forEachTest([&](const testing::TestInfo& test) {
        if (!selected(test)) return;
        ++selectedCount;
        if (needsAProcessOfItsOwn(fullName(test))) alone.push_back(fullName(test));
    });
    // Selected alone, as CTest runs each test, a test runs here.
    if (alone.empty() || selectedCount == 1) return RUN_ALL_TESTS();

    if (alone.size() == 1)
        std::printf("Note: 1 test keeps process-wide state; it runs after the others in a new process of this "
                    "program.\n");
    else
        std::printf("Note: %zu tests keep process-wide state; each runs after the others in a new process of this "
                    "program.\n",
                    alone.size());
    std::string filter = GTEST_FLAG_GET(filter);
    filter += filter.find('-') == std::string::npos ? "-" : ":";
    for (std::size_t i = 0; i < alone.size(); ++i) filter += (i ? ":" : "") + alone[i];
    GTEST_FLAG_SET(filter, filter);
    const bool othersPassed = selectedCount == alone.size() || RUN_ALL_TESTS() == 0;
    const bool alonePassed = runEachAlone(start, alone);
    return othersPassed && alonePassed ? 0 : 1;
}
