// The back-off of an aircraft whose profile cannot be applied yet.
#include <gtest/gtest.h>

#include "rules/ProfileRetry.h"

namespace {
// Times given to failed() and due() count a million units per second, so a delay of d seconds is d
// * kSecond units.
constexpr std::int64_t kSecond = 1000000;
}

TEST(ProfileRetryTest, WaitsTenSecondsThenDoublesUpToFiveMinutes) {
    ProfileRetry retry;
    EXPECT_FALSE(retry.pending());
    EXPECT_FALSE(retry.due(0));

    std::int64_t now = 1000 * kSecond;
    EXPECT_TRUE(retry.failed("A320|Abcdefgh", now));  // first failure: log it
    // The delay starts at 10 s and doubles after each repeated failure until the 300 s cap: 160
    // doubled would be 320, so it becomes 300 and stays there.
    const std::int64_t expected[] = {10, 20, 40, 80, 160, 300, 300};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(retry.delaySeconds(), expected[i]);
        // The delay runs from the last failure: one unit short of it the retry is not due, and at
        // exactly the delay it is.
        EXPECT_FALSE(retry.due(now + expected[i] * kSecond - 1));
        now += expected[i] * kSecond;
        EXPECT_TRUE(retry.due(now));
        if (i + 1 < std::size(expected)) {
            // Another failure of the same aircraft doubles the delay but returns false, so the
            // aircraft is logged only once. The last pass skips it so the 300 s cap is checked
            // twice.
            EXPECT_FALSE(retry.failed("A320|Abcdefgh", now));  // logged once per aircraft
        }
    }
}

TEST(ProfileRetryTest, AnotherAircraftStartsAfreshAndSuccessClears) {
    ProfileRetry retry;
    retry.failed("A320|Abcdefgh", 0);
    retry.failed("A320|Abcdefgh", 10 * kSecond);
    EXPECT_EQ(retry.delaySeconds(), 20);

    // A different aircraft returns true and restarts at 10 s, though the first aircraft's delay
    // had reached 20 s.
    EXPECT_TRUE(retry.failed("B738|Zibo", 11 * kSecond));
    EXPECT_EQ(retry.aircraft(), "B738|Zibo");
    EXPECT_EQ(retry.delaySeconds(), 10);

    retry.clear();
    EXPECT_FALSE(retry.pending());
    EXPECT_FALSE(retry.due(1000 * kSecond));
    // After clear() the same aircraft counts as a new first failure.
    EXPECT_TRUE(retry.failed("B738|Zibo", 1000 * kSecond));  // a new episode is logged again
}
