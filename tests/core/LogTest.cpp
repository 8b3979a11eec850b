// The log line layout and the in-memory log with its header, as the
// simulator's log (the sink) and the debug window receive them. The test
// installs the sink and the clock, as the plug-in does when it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Log.h"

namespace {

// 2024-06-01T07:05:09Z in microseconds since the epoch.
constexpr std::int64_t kOnTheSecond = 1717225509LL * 1000000;

// The test's clock.
std::int64_t testUtc = 0;
// Returns whatever the test last put in testUtc, in microseconds since the epoch, so every log
// line gets a time the test chooses.
std::int64_t testClock() { return testUtc; }

// Lines received by the test's two sinks (called under logMutex()).
std::vector<std::string> sunk;
std::vector<std::string> sunkElsewhere;
// Each sink appends a copy of the line, because the pointer it receives is only borrowed for the
// duration of the call.
void keepLine(const char* line) { sunk.emplace_back(line); }
void keepLineElsewhere(const char* line) { sunkElsewhere.emplace_back(line); }

// Each test runs with its own clock and its own sink. It compares only the lines logged since
// SetUp, because log_vector is shared and keeps the lines of earlier tests.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The 120 microseconds past the whole second give the fraction ".000120" that kPrefix
        // expects.
        testUtc = kOnTheSecond + 120;
        gw::setUtcSource(&testClock);
        setLogSink(&keepLine);
        // Takes the lock because the sinks and log_vector are written under logMutex(), and
        // another test's lines may still be arriving.
        std::lock_guard<std::mutex> lock(logMutex());
        sunk.clear();
        sunkElsewhere.clear();
        // Marks where this test's lines begin in the shared log_vector, so that newElements()
        // skips every earlier line.
        first = log_vector.size();
    }
    void TearDown() override {
        // Removes the sink and the clock so that later tests in other fixtures neither fill this
        // file's vectors nor read testUtc.
        setLogSink(nullptr);
        gw::setUtcSource(nullptr);
    }

    // Copies, under the lock, the lines appended since SetUp. The index is cast for iterator
    // arithmetic.
    std::vector<std::string> newElements() const {
        std::lock_guard<std::mutex> lock(logMutex());
        return {log_vector.begin() + static_cast<long>(first), log_vector.end()};
    }
    static std::vector<std::string> sunkLines() {
        std::lock_guard<std::mutex> lock(logMutex());
        return sunk;
    }

    std::size_t first = 0;
};

// The time of day comes from kOnTheSecond + 120 µs, followed by the product name and a space.
// Every line in this fixture starts with it, before its level tag.
const char* const kPrefix = "07:05:09.000120 Glideward ";

TEST_F(LogTest, ALineIsTimeProductLevelAndMessageInBothLogs) {
    Log(INFO, "User ID = %s", "2f1e7a52");
    const std::string expected = std::string(kPrefix) + "[INFO] User ID = 2f1e7a52\n";
    EXPECT_EQ(newElements(), std::vector<std::string>{expected});
    EXPECT_EQ(sunkLines(), std::vector<std::string>{expected});
}

TEST_F(LogTest, EveryLevelCarriesItsTagAndNoneIsFiltered) {
    struct Case {
        logLevel level;
        const char* tag;
    };
    // Each level is logged with its own numeric value. The expected lines show DEBUG as 0, WARN as
    // 2 and FATAL as 4.
    for (const Case& c : {Case{DEBUG, "[DEBUG]"}, Case{INFO, "[INFO]"}, Case{WARN, "[WARN]"},
                          Case{ERROR, "[ERROR]"}, Case{FATAL, "[FATAL]"}})
        Log(c.level, "level %d", static_cast<int>(c.level));
    const auto lines = newElements();
    // Five lines for five calls means no level was dropped, DEBUG included.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], std::string(kPrefix) + "[DEBUG] level 0\n");
    EXPECT_EQ(lines[2], std::string(kPrefix) + "[WARN] level 2\n");
    EXPECT_EQ(lines[4], std::string(kPrefix) + "[FATAL] level 4\n");
    EXPECT_EQ(sunkLines(), lines);
}

TEST_F(LogTest, TheTimeFieldIsShortOnAWholeSecondAndUtcInAnyTimeZone) {
    testUtc = kOnTheSecond;
    const char* const saved = std::getenv("TZ");
    // The zone is copied at once, because the pointer from getenv may not stay valid after setenv.
    const std::string savedZone = saved ? saved : "";
    ::setenv("TZ", "Asia/Kolkata", 1);
    ::tzset();
    // Exactly on the second the fraction is left out, giving "07:05:09".
    Log(ERROR, "x");
    // 999999 µs prints as ".999999" and is not rounded up to the next second.
    testUtc = kOnTheSecond + 999999;
    Log(ERROR, "y");
    if (saved)
        ::setenv("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(newElements(), (std::vector<std::string>{"07:05:09 Glideward [ERROR] x\n",
                                                       "07:05:09.999999 Glideward [ERROR] y\n"}));
    // Adding 86399 s, one day less one second, gives a time of day one second earlier: 07:05:08.
    EXPECT_EQ(logTimeOfDay(kOnTheSecond + 86399LL * 1000000), "07:05:08");
}

TEST_F(LogTest, NewlinesAreKeptAndOnlyAMissingFinalOneIsAdded) {
    // The message already ends in a newline, so none is added.
    Log(ERROR, "Could not open apt file\n");
    Log(ERROR, "not supported.\nCurrent version: %s\nMinimum: %s\nMaximum:%s", "1.3.3", "1.3.4",
        "1.99.0");
    const std::string nothing;
    // An empty message still gets its tag, the space and a final newline: "[DEBUG] \n".
    Log(DEBUG, "%s", nothing.c_str());
    const auto lines = newElements();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(kPrefix) + "[ERROR] Could not open apt file\n");
    EXPECT_EQ(lines[1], std::string(kPrefix) +
                            "[ERROR] not supported.\nCurrent version: 1.3.3\nMinimum: "
                            "1.3.4\nMaximum:1.99.0\n");
    EXPECT_EQ(lines[2], std::string(kPrefix) + "[DEBUG] \n");
    // One call of the simulator's log per line, inner newlines included.
    EXPECT_EQ(sunkLines(), lines);
}

TEST_F(LogTest, AnOverlongMessageIsCutTo16382CharactersBeforeItsNewline) {
    Log(INFO, "%s", std::string(20000, 'a').c_str());
    // A cut that ends right after a newline of the message gets no second one.
    const std::string prefix = std::string(kPrefix) + "[INFO] ";
    // The prefix plus these 'b's make 16381 characters, so the newline is the 16382nd and the cut
    // falls right after it. Without a second newline the line is 16382 long.
    const std::string endsInNewline = std::string(16381 - prefix.size(), 'b') + "\n" + "tail";
    Log(INFO, "%s", endsInNewline.c_str());

    const auto lines = newElements();
    ASSERT_EQ(lines.size(), 2u);
    // 16382 kept characters plus the added newline make 16383.
    EXPECT_EQ(lines[0].size(), 16383u);
    EXPECT_EQ(lines[0], prefix + std::string(16382 - prefix.size(), 'a') + "\n");
    EXPECT_EQ(lines[1].size(), 16382u);
    EXPECT_EQ(lines[1].back(), '\n');
    EXPECT_EQ(sunkLines(), lines);
}

TEST_F(LogTest, FormatDirectivesInArgumentsStayText) {
    // The directives come from an argument, so they are copied as text. The %n in particular
    // writes nothing.
    Log(ERROR, "Could not parse %s", "rwy %d %s %n");
    EXPECT_EQ(newElements(),
              std::vector<std::string>{std::string(kPrefix) + "[ERROR] Could not parse rwy %d %s %n\n"});
}

TEST_F(LogTest, AHoldKeepsItsLinesOutOfTheLogUntilTheyAreWrittenAndHoldsNest) {
    std::vector<HeldLogLine> outerLines, innerLines;
    {
        LogHold outer;
        // The argument "%s" is formatted into the text at once. The held message keeps it
        // literally, without a prefix or a newline.
        Log(ERROR, "held %d %s", 1, "%s");
        {
            LogHold inner;
            Log(DEBUG, "inner");
            // Once the inner hold is released it stops catching lines. The next line goes to the
            // enclosing hold even though the inner object is still in scope.
            innerLines = inner.release();
            Log(WARN, "outer again");
        }
        outerLines = outer.release();
        // After the outer release no hold is active, so this line goes straight to both logs.
        Log(INFO, "after the hold");
    }
    ASSERT_EQ(innerLines.size(), 1u);
    EXPECT_EQ(innerLines[0].level, DEBUG);
    EXPECT_EQ(innerLines[0].message, "inner");
    ASSERT_EQ(outerLines.size(), 2u);
    EXPECT_EQ(outerLines[0].level, ERROR);
    EXPECT_EQ(outerLines[0].message, "held 1 %s");
    EXPECT_EQ(outerLines[1].message, "outer again");
    EXPECT_EQ(newElements(), std::vector<std::string>{std::string(kPrefix) + "[INFO] after the hold\n"});

    // The held lines are written now, behind "after the hold", with the full prefix and a newline,
    // and they reach the sink as well.
    writeHeldLines(outerLines);
    const auto lines = newElements();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string(kPrefix) + "[ERROR] held 1 %s\n");
    EXPECT_EQ(lines[2], std::string(kPrefix) + "[WARN] outer again\n");
    EXPECT_EQ(sunkLines(), lines);

    {
        // A hold destroyed without release() discards what it caught.
        LogHold dropped;
        Log(ERROR, "never written");
    }
    EXPECT_EQ(newElements().size(), 3u) << "a hold that ends unreleased drops its lines";
}

TEST_F(LogTest, TheSinkGetsEveryLineUntilItIsReplacedAndWithoutOneLinesStayInMemory) {
    Log(WARN, "to the test");
    // With no sink the line is only appended to log_vector.
    setLogSink(nullptr);
    Log(WARN, "in memory only");
    setLogSink(&keepLineElsewhere);
    Log(WARN, "elsewhere");

    const auto lines = newElements();
    ASSERT_EQ(lines.size(), 3u);
    // The lock is held because sunk and sunkElsewhere are read directly rather than through the
    // fixture's helper.
    std::lock_guard<std::mutex> lock(logMutex());
    EXPECT_EQ(sunk, std::vector<std::string>{lines[0]});
    EXPECT_EQ(sunkElsewhere, std::vector<std::string>{lines[2]});
}

TEST_F(LogTest, TheFirstHeaderGoesInFrontOfTheListOnceAndNeverReachesTheSink) {
    Log(INFO, "logged before the header");
    // Only the first header is kept. It is placed at the front of log_vector, ahead of the earlier
    // line, and is never passed to the sink.
    putLogHeader("Glideward(1.3.3):");
    putLogHeader("Glideward(9.9.9):");
    Log(INFO, "logged after the header");

    const std::vector<std::string> lines = sunkLines();
    ASSERT_EQ(lines.size(), 2u);
    std::lock_guard<std::mutex> lock(logMutex());
    ASSERT_FALSE(log_vector.empty());
    EXPECT_EQ(log_vector.front(), "Glideward(1.3.3):");
    EXPECT_EQ(log_vector.back(), lines[1]);
    // The second header was ignored, not stored elsewhere in the log.
    EXPECT_EQ(std::count(log_vector.begin(), log_vector.end(), "Glideward(9.9.9):"), 0);
}

// Puts the in-memory log back as it was, so that the tests hold in any order.
class LogRestored : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> lock(logMutex());
        saved = log_vector;
    }
    void TearDown() override {
        std::lock_guard<std::mutex> lock(logMutex());
        log_vector = saved;
    }
    std::vector<std::string> saved;
};

// The test empties the shared log, which also removes the header that an earlier test may have
// placed at the front.
TEST_F(LogRestored, AfterClearingTheNextLineIsTheFirstAndNoHeaderReturns) {
    {
        std::lock_guard<std::mutex> lock(logMutex());
        log_vector.clear();
    }
    Log(INFO, "after clear");
    std::lock_guard<std::mutex> lock(logMutex());
    ASSERT_EQ(log_vector.size(), 1u);
    // Only the level and the message are matched, because this fixture installs no clock and so
    // the time field is not fixed.
    EXPECT_NE(log_vector[0].find("[INFO] after clear\n"), std::string::npos);
}

}  // namespace
