// A test program for the tests' main (tests/support/TestMain.cpp), run by
// process_of_its_own_test.py: the tests of Alone need a process of their own
// and fail in a process that ran any other test; those of Together change the
// process's working folder and environment as a test may.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "support/ProcessOfItsOwn.h"

namespace {

const bool kEachAloneTestAlone = gwtest::eachInAProcessOfItsOwn("Alone.*");
// A pattern that names no test of the program, when the caller asks for one.
const bool kUnknownPattern = std::getenv("SAMPLE_UNKNOWN_PATTERN") && gwtest::eachInAProcessOfItsOwn("Nobody.*");

int testsInThisProcess = 0;

// One line per test: its name and its process.
void sayWhereItRuns() {
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    std::cout << "SAMPLE " << test.test_suite_name() << "." << test.name() << " in " << ::getpid() << std::endl;
    ++testsInThisProcess;
}

class Alone : public testing::Test {
protected:
    void SetUp() override {
        EXPECT_EQ(testsInThisProcess, 0) << "another test ran in this process before";
        EXPECT_EQ(std::getenv("SAMPLE_LEFT_BY_A_TEST"), nullptr);
        EXPECT_NE(std::filesystem::current_path(), std::filesystem::path("/"));
        sayWhereItRuns();
    }
};

TEST_F(Alone, First) {}
TEST_F(Alone, Second) {}
TEST_F(Alone, FailsOrAbortsWhenAsked) {
    EXPECT_EQ(std::getenv("SAMPLE_FAIL"), nullptr) << "asked to fail";
    if (std::getenv("SAMPLE_ABORT")) std::abort();
}
TEST_F(Alone, DISABLED_RunsOnlyWhenAsked) {}

TEST(Together, LeavesItsWorkingFolderAndEnvironmentChanged) {
    sayWhereItRuns();
    std::filesystem::current_path("/");
    ::setenv("SAMPLE_LEFT_BY_A_TEST", "1", 1);
}
TEST(Together, RunsBesideOthers) { sayWhereItRuns(); }

}  // namespace
