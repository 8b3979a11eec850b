// The plug-in's clocks: the system's until a time source is installed, then
// the source's time until it is removed, each apart from the other.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "core/Clock.h"

namespace {

// 2024-06-01T12:00:00.250000Z in microseconds since the epoch.
constexpr std::int64_t kSimulated = 1717243200250000;
std::int64_t simulatedClock() { return kSimulated; }

std::int64_t systemMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        gw::setUtcSource(nullptr);
        gw::setSteadySource(nullptr);
    }
};

TEST_F(ClockTest, AnInstalledSourceIsTheTimeUntilItIsRemoved) {
    gw::setUtcSource(&simulatedClock);
    EXPECT_EQ(gw::utcMicroseconds(), kSimulated);
    EXPECT_EQ(gw::utcNow().time_since_epoch(), std::chrono::microseconds(kSimulated));

    gw::setUtcSource(nullptr);
    const std::int64_t before = systemMicroseconds();
    const std::int64_t now = gw::utcMicroseconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, systemMicroseconds());
}

TEST_F(ClockTest, TheSteadyClockHasASourceOfItsOwn) {
    gw::setUtcSource(&simulatedClock);
    const std::int64_t before = gw::steadyMicroseconds();
    EXPECT_NE(before, kSimulated) << "the system's steady clock, not the UTC source";
    EXPECT_GE(gw::steadyMicroseconds(), before);

    gw::setSteadySource([] { return std::int64_t{42}; });
    EXPECT_EQ(gw::steadyMicroseconds(), 42);
    EXPECT_EQ(gw::utcMicroseconds(), kSimulated);
}

}  // namespace
