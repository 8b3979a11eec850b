// The touchdown indicator's records fed frame by frame without a simulator:
// the merge window after a liftoff and the removal of old records.
#include <gtest/gtest.h>

#include "analysis/TouchdownRecords.h"

namespace {

// Frames of 0.02 s from `from` for `seconds`, all with the same values.
float feed(TouchdownRecords& records, float from, float seconds, int onGround, float g, float fpm) {
    float t = from;
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
        t += 0.02f;
        records.checkTouchdown({t, t, onGround, g, fpm});
    }
    return t;
}

}  // namespace

// In the air for (gap) seconds between two contacts -> records.
TEST(TouchdownRecords, AContactWithinHalfASecondOfTheLiftoffContinuesTheRecord) {
    const struct {
        float gap;
        std::size_t records;
    } rows[] = {{0.2f, 1}, {0.46f, 1}, {0.54f, 2}, {1.0f, 2}, {1.98f, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.gap);
        TouchdownRecords records;
        float t = feed(records, 100, 1.0f, 0, 1.0f, -500);
        t = feed(records, t, 0.5f, 1, 1.6f, -300);
        t = feed(records, t, r.gap, 0, 1.0f, 200);
        t = feed(records, t, 3.0f, 1, 1.2f, -100);
        ASSERT_EQ(records.touchdowns().size(), r.records);
        EXPECT_FLOAT_EQ(records.touchdowns().front().maxG, 1.6f);
    }
}

TEST(TouchdownRecords, OldRecordsGoOneAtATime) {
    TouchdownRecords records;
    float t = feed(records, 100, 1.0f, 0, 1.0f, 0);
    for (int i = 0; i < 3; ++i) {
        t = feed(records, t, 0.5f, 1, 1.3f, -200);
        t = feed(records, t, 3.0f, 0, 1.0f, 300);  // closed 2 s after the liftoff
    }
    ASSERT_EQ(records.touchdowns().size(), 3u);
    const float first = records.touchdowns().front().start;
    records.removeOldTouchdowns(first + 10.0f);
    EXPECT_EQ(records.touchdowns().size(), 3u);
    // Long after all three: one per call.
    for (std::size_t left : {2u, 1u, 0u, 0u}) {
        records.removeOldTouchdowns(first + 100.0f);
        EXPECT_EQ(records.touchdowns().size(), left);
    }
}
