// The touchdown indicator in the headless host: ground contacts flown as time
// series (frames of 0.02 s) give the records the indicator lists, and the
// flight phase, the settings and the pilot decide when its window shows.
//
// One simulator serves the whole suite, so the simulated running time only
// grows; each test starts after 13 s in the air, which closes and ages out
// whatever the test before left in the indicator.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis/Phase.h"
#include "analysis/TouchdownIndicator.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"
#include "support/ComponentState.h"
#include "ui/ReportWindow.h"
#include "ui/TouchdownIndicatorWindow.h"

namespace {

const char* const kFpm = "kelvo/glideward/position/vertical_speed_agl_fpm";
const char* const kOnGround = "sim/flightmodel/failures/onground_any";
const char* const kGLoad = "sim/flightmodel2/misc/gforce_normal";
const char* const kReplay = "sim/time/is_in_replay";

// Some time with the wheels on the ground (1) or in the air (0), the G load
// and the vertical speed above ground.
struct Segment {
    double seconds;
    int onGround;
    float gLoad;
    float fpm;
};

TouchdownIndicator* indicator() { return TouchdownIndicator::Instance(); }
TouchdownIndicatorWindow* window() { return TouchdownIndicatorWindow::Instance(); }
simhost::Host& host() { return hostdata::host(); }

class TouchdownIndicatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        hostdata::resetAsPlugin();
        // Published by the plug-in in a real run; plain values here.
        hostdata::defineFloat(kFpm, 0);
        hostdata::defineFloat("kelvo/glideward/position/altitude_agl_ft", 0);
        indicator()->start();
        host().runFor(10.0);
    }
    static void TearDownTestSuite() {
        indicator()->stop();
        EXPECT_TRUE(host().offMainThreadCalls().empty());
        EXPECT_TRUE(host().faults().empty());
        hostdata::reset();
    }
    void SetUp() override {
        gwtest::resetComponents();
        GeneralConfig::Instance()->touchdownIndicatorEnabled = true;
        window()->hide();
        ReportWindow::Instance()->hide();
        Phase::Instance()->setDisabled(false);
        host().set(kReplay, 0);
        fly({{13.0, 0, 1.0f, 0}});
        ASSERT_TRUE(indicator()->getTouchdowns().empty());
    }
    void TearDown() override { window()->hide(); }

    static float now() { return static_cast<float>(host().get("sim/time/total_running_time_sec")); }

    // Flies the segments in order; returns the running time at which each
    // began (the first frame that sees its values comes one frame later).
    static std::vector<float> fly(std::initializer_list<Segment> segments) {
        std::vector<float> starts;
        for (const Segment& s : segments) {
            host().set(kOnGround, s.onGround);
            host().set(kGLoad, s.gLoad);
            host().set(kFpm, s.fpm);
            starts.push_back(now());
            host().runFor(s.seconds);
        }
        return starts;
    }

    static void setPhase(PhaseEnum phase) { Phase::Instance()->onPhaseChange(phase); }
};

struct Expected {
    float maxG;
    float minFpm;
    int startSegment;    // the segment whose first frame began the record's contact
    bool liftoffSet;
};

struct Series {
    const char* what;
    std::vector<Segment> segments;
    std::vector<Expected> records;
};

}  // namespace

TEST_F(TouchdownIndicatorTest, ContactsGiveTheirRecords) {
    const Series series[] = {
        {"one contact",
         {{0.5, 1, 1.62f, -212}, {3.0, 1, 1.0f, -3}},
         {{1.62f, -212, 0, false}}},
        {"0.3 s in the air merges two contacts into one record",
         {{0.5, 1, 1.8f, -400}, {0.3, 0, 0.9f, 100}, {3.0, 1, 1.3f, -120}},
         {{1.8f, -400, 2, false}}},
        {"0.5 s contact, 1 s in the air: two records",
         {{0.5, 1, 1.8f, -400}, {1.0, 0, 0.9f, 100}, {3.0, 1, 1.3f, -120}},
         {{1.8f, -400, 0, true}, {1.3f, -120, 2, false}}},
        {"a touch of 0.1 s, then 3 s in the air: nothing",
         {{0.1, 1, 2.5f, -900}, {3.0, 0, 1.0f, 500}},
         {}},
        // The record closed 1.5 s into the rollout takes no further peaks, and
        // the next contact after a lift-off lists no empty record.
        {"a landing, a hop after the rollout, a second landing",
         {{3.0, 1, 1.4f, -180}, {1.0, 0, 1.0f, 200}, {3.0, 1, 1.2f, -90}},
         {{1.4f, -180, 0, false}, {1.2f, -90, 2, false}}},
    };
    for (const Series& s : series) {
        SCOPED_TRACE(s.what);
        fly({{13.0, 0, 1.0f, 0}});  // the previous series aged out
        ASSERT_TRUE(indicator()->getTouchdowns().empty());
        std::vector<float> starts;
        for (const Segment& segment : s.segments) starts.push_back(fly({segment}).front());
        const auto records = indicator()->getTouchdowns();
        ASSERT_EQ(records.size(), s.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            const Expected& e = s.records[i];
            EXPECT_FLOAT_EQ(records[i].maxG, e.maxG);
            EXPECT_FLOAT_EQ(records[i].minFpm, e.minFpm);
            EXPECT_NEAR(records[i].start, starts[e.startSegment] + 0.02f, 0.001f);
            EXPECT_EQ(records[i].liftoff != 0, e.liftoffSet);
        }
    }
}

TEST_F(TouchdownIndicatorTest, ARecordIsListed1point5SecondsAfterContactAndDropped10SecondsAfter) {
    const float contact = fly({{1.50, 1, 1.5f, -300}}).front() + 0.02f;
    EXPECT_TRUE(indicator()->getTouchdowns().empty());
    fly({{0.04, 1, 1.0f, 0}});
    ASSERT_EQ(indicator()->getTouchdowns().size(), 1u);
    EXPECT_FLOAT_EQ(indicator()->getTouchdowns().front().start, contact);
    // Kept for 10 s after the contact.
    host().runFor(std::round((contact + 9.98f - now()) / 0.02f) * 0.02);
    EXPECT_NEAR(now(), contact + 9.98f, 0.001f);
    EXPECT_EQ(indicator()->getTouchdowns().size(), 1u);
    host().runFor(0.04);
    EXPECT_TRUE(indicator()->getTouchdowns().empty());
}

TEST_F(TouchdownIndicatorTest, GatesReplayFirstSecondsOfAFlightAndSetting) {
    // A replay measures nothing.
    host().set(kReplay, 1);
    fly({{0.5, 1, 2.0f, -500}, {3.0, 1, 1.0f, 0}});
    host().set(kReplay, 0);
    fly({{3.0, 0, 1.0f, 0}});
    EXPECT_TRUE(indicator()->getTouchdowns().empty());

    // Switched off with the window hidden: nothing.
    GeneralConfig::Instance()->touchdownIndicatorEnabled = false;
    fly({{0.5, 1, 2.0f, -500}, {3.0, 1, 1.0f, 0}, {3.0, 0, 1.0f, 0}});
    EXPECT_TRUE(indicator()->getTouchdowns().empty());
    // Switched off, window opened by hand: measured, and the window stays open.
    window()->show(true);
    fly({{0.5, 1, 1.7f, -250}, {3.0, 1, 1.0f, 0}});
    EXPECT_EQ(indicator()->getTouchdowns().size(), 1u);
    EXPECT_TRUE(window()->GetVisible());
    window()->hide();
    GeneralConfig::Instance()->touchdownIndicatorEnabled = true;

    // The first 5 s of a flight are ignored: a contact then begins when they are over.
    fly({{13.0, 0, 1.0f, 0}});
    host().resetFlightTime();
    const float flightStart = now();
    fly({{4.9, 1, 1.9f, -600}});
    fly({{0.2, 1, 1.2f, -100}});
    EXPECT_TRUE(indicator()->getTouchdowns().empty());
    fly({{3.0, 1, 1.1f, -50}});
    const auto records = indicator()->getTouchdowns();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records.front().start, flightStart + 5.0f, 0.03f);
    EXPECT_FLOAT_EQ(records.front().maxG, 1.2f);
}

// The window during a landing: (phase, setting, short report shown, opened by
// hand, records listed) -> shown after the next frame.
TEST_F(TouchdownIndicatorTest, WindowShowsDuringTheRolloutOnly) {
    struct Row {
        const char* what;
        PhaseEnum phase;
        bool setting;
        bool reportShown;
        bool byHand;
        bool shownBefore;
        bool records;
        bool shown;
    };
    const Row rows[] = {
        {"rollout with a record", ROLLOUT, true, false, false, false, true, true},
        {"rollout without a record", ROLLOUT, true, false, false, false, false, false},
        {"rollout, records gone", ROLLOUT, true, false, false, true, false, false},
        {"rollout, short report shown", ROLLOUT, true, true, false, true, true, false},
        {"rollout, setting off", ROLLOUT, false, false, false, true, true, false},
        {"taxi after an automatic showing", TAXI, true, false, false, true, true, false},
        {"taxi, opened by hand", TAXI, true, false, true, true, true, true},
        {"flight, opened by hand, setting off", FLIGHT, false, false, true, true, false, true},
        {"rollout, opened by hand, records gone", ROLLOUT, true, false, true, true, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        setPhase(DEP);
        window()->hide();
        ReportWindow::Instance()->hide();
        GeneralConfig::Instance()->touchdownIndicatorEnabled = true;
        fly({{13.0, 0, 1.0f, 0}});
        if (r.records) fly({{0.5, 1, 1.5f, -200}, {1.5, 1, 1.0f, 0}});
        ASSERT_EQ(indicator()->getTouchdowns().empty(), !r.records);
        if (r.shownBefore) window()->show(r.byHand);
        if (r.reportShown) ReportWindow::Instance()->show(30);
        GeneralConfig::Instance()->touchdownIndicatorEnabled = r.setting;
        setPhase(r.phase);
        host().runFrames(1);
        EXPECT_EQ(window()->GetVisible(), r.shown);
        if (r.shown) {
            EXPECT_EQ(window()->openedByHand, r.byHand);
        }
    }
    setPhase(DEP);
    ReportWindow::Instance()->hide();
}
