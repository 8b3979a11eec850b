// Rules applied in place while the aircraft flies (a downloaded profile taken
// over, the settings window's "Apply + Save") that name a replacement dataref
// the aircraft does not publish: the recorder goes on recording the tape it
// has with the names it holds, and takes the replacement into its live
// snapshot once the simulator publishes it. The whole plug-in runs in-process
// against a TLS server on 127.0.0.1 standing in for the repository host.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PluginWithRepository.h"
#include "PublishedProfile.h"
#include "analysis/Phase.h"
#include "analysis/Recorder.h"
#include "analysis/Tape.h"
#include "online/TakeOverSupport.h"
#include "rules/AircraftConfig.h"
#include "support/AircraftPluginDataref.h"
#include "ui/ControlClicks.h"
#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"

using nlohmann::ordered_json;

namespace {

const std::string kNeverPublished = "late/roll";
// Published from the start, listed after the one that is not.
const std::string kPublished = "b738/agl";

AircraftConfig& live() { return *AircraftConfig::Instance(); }
Recorder& recorder() { return *Recorder::Instance(); }

std::string groupInForce() {
    return live().requirementGroups.empty() ? "" : live().requirementGroups[0].getGroupName();
}

// A profile of B738 by Zibo whose rules hold in flight, under `group`, and
// that replaces roll and height by the aircraft's own datarefs.
ordered_json profileReplacingRollAndHeight(const std::string& group) {
    ordered_json profile = gwtest::profileWith(gwtest::holdingRequirements("sim/flightmodel/position/indicated_airspeed", 3), group);
    profile["autoUpdate"] = false;
    profile["replace_dref"] = {{{"old", "sim/flightmodel/position/phi"}, {"new", kNeverPublished}},
                               {{"old", "sim/flightmodel/position/y_agl"}, {"new", kPublished}}};
    return profile;
}

class InPlaceProfile : public PluginWithRepositoryTest {
protected:
    void SetUp() override {
        PluginWithRepositoryTest::SetUp();
        host.defineDataRef(kPublished, 2);
        // In flight at 300 m, recorded five times a second.
        host.set("sim/flightmodel/position/y_agl", 300);
        host.set("sim/flightmodel/failures/onground_any", 0);
        host.set("sim/flightmodel/position/groundspeed", 70);
        host.set("sim/flightmodel/position/indicated_airspeed", 140);
        host.set("sim/flightmodel/engine/ENGN_running", std::vector<int>{1, 1});
    }
    void TearDown() override {
        prefs::trackControls(nullptr);
        PluginWithRepositoryTest::TearDown();
    }

    // Starts the plug-in with `stored` as the aircraft's profile file and
    // waits until the recorder records the flight.
    void startRecording(const ordered_json& stored) {
        writeFile(kProfileFile, stored.dump(4));
        ASSERT_NO_FATAL_FAILURE(startPlugin());
        ASSERT_TRUE(plugin.enable());
        ASSERT_TRUE(runUntil([] { return Phase::Instance()->get() == FLIGHT && recording() && recording()->recording.size() > 2; }));
    }

    // The tape being recorded; none while the recorder holds no tape.
    static std::shared_ptr<Tape> recording() { return recorder().tapes.empty() ? nullptr : recorder().tapes.back(); }

    // Lets the simulator run `seconds` and expects the recorder to have
    // recorded throughout: the same tapes, one more sample on the last every
    // 0.2 s, its live snapshot refreshed.
    void expectRecordingGoesOnFor(double seconds) {
        const std::vector<std::shared_ptr<Tape>> tapes = recorder().tapes;
        ASSERT_FALSE(tapes.empty());
        const std::size_t samples = tapes.back()->recording.size();
        const auto refreshed = recorder().liveSnapshot.getTimestamp();
        host.runFor(seconds);
        EXPECT_EQ(recorder().tapes, tapes) << "a tape was discarded or a new one begun";
        EXPECT_GE(tapes.back()->recording.size(), samples + static_cast<std::size_t>(seconds * 5) - 5);
        EXPECT_GT(recorder().liveSnapshot.getTimestamp(), refreshed + boost::posix_time::seconds(static_cast<long>(seconds) - 1));
        EXPECT_EQ(Phase::Instance()->get(), FLIGHT);
    }

    // Opens the settings window on its Aircraft tab and presses "Apply + Save".
    void applyAndSave() {
        prefs::trackControls(&spots);
        PreferencesWindow* window = PreferencesWindow::Instance();
        window->show(true);
        host.runFrames(2);
        ASSERT_NO_FATAL_FAILURE(gwtest::clickControl(host, window->GetWindowId(), spots, "Aircraft"));
        host.runFrames(1);
        ASSERT_NO_FATAL_FAILURE(gwtest::clickControl(host, window->GetWindowId(), spots, "\uf0c7 Apply + Save"));
    }

    static bool held(const std::string& name) {
        const std::vector<std::string> names = recorder().liveSnapshot.heldNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // What never appears for a profile applied in place, whatever it names.
    void expectNoRetryOfTheProfile() {
        EXPECT_EQ(count("Could not apply the aircraft profile"), 0);
        EXPECT_EQ(count("Retry without download"), 0);
        EXPECT_EQ(count("Aircraft profile of B738_by_Zibo applied."), 0);
        EXPECT_EQ(count("Aircraft change detected"), 1);
    }

    prefs::ControlSpots spots;
    const gwtest::OneStepAFrame oneStepAFrame;
};

// The profile the pilot keeps, asking for its download.
ordered_json storedAskingForItsDownload() {
    ordered_json stored = gwtest::profileWith({gwtest::requirement("Mine", "1")}, "Mine");
    stored["autoUpdate"] = true;
    return stored;
}

// The profile the pilot keeps, without downloads.
ordered_json storedWithoutDownloads() {
    ordered_json stored = gwtest::profileWith({gwtest::requirement("Mine", "1")}, "Mine");
    stored["autoUpdate"] = false;
    return stored;
}

}  // namespace

// A download whose replacement the aircraft never publishes: its rules are in
// force at once and the recording goes on with the names the snapshot holds.
TEST_F(InPlaceProfile, ADownloadNamingADatarefNeverPublishedKeepsTheRecorderRecording) {
    server.serve(gwtest::kOfficialProfileTarget, {200, profileReplacingRollAndHeight("Downloaded").dump()});
    ASSERT_NO_FATAL_FAILURE(startRecording(storedAskingForItsDownload()));
    ASSERT_TRUE(runUntil([] { return groupInForce() == "Downloaded" && !live().takeOverRunning(); }));
    EXPECT_TRUE(held(kPublished));
    EXPECT_FALSE(held(kNeverPublished));

    ASSERT_NO_FATAL_FAILURE(expectRecordingGoesOnFor(30.0));
    EXPECT_EQ(groupInForce(), "Downloaded");
    EXPECT_EQ(count("Dataref not found (ManagedDataref):" + kNeverPublished), 1);
    EXPECT_EQ(count("Live snapshot not prepared, dataref not found: '" + kNeverPublished + "'"), 1);
    expectNoRetryOfTheProfile();
}

// The pilot's file names such a replacement; the settings window reads it
// and "Apply + Save" applies it: the recording goes on all the same.
TEST_F(InPlaceProfile, ApplyAndSaveNamingADatarefNeverPublishedKeepsTheRecorderRecording) {
    ASSERT_NO_FATAL_FAILURE(startRecording(storedWithoutDownloads()));
    writeFile(kProfileFile, profileReplacingRollAndHeight("Edited").dump(4));
    ASSERT_NO_FATAL_FAILURE(applyAndSave());
    ASSERT_EQ(groupInForce(), "Edited");
    ASSERT_EQ(live().replaceDref.size(), 2u);

    // The snapshot holds the known name after the unknown one at once.
    EXPECT_TRUE(held(kPublished));

    ASSERT_NO_FATAL_FAILURE(expectRecordingGoesOnFor(30.0));
    EXPECT_EQ(groupInForce(), "Edited");
    EXPECT_TRUE(held(kPublished));
    EXPECT_FALSE(held(kNeverPublished));
    // Nothing was published since the profile was applied.
    EXPECT_EQ(count("Live snapshot takes the dataref"), 0);
    expectNoRetryOfTheProfile();
}

// The aircraft's plug-in publishes the replacement 15 s after the adoption:
// the live snapshot takes it within a second, and the tape being recorded
// goes on with it.
TEST_F(InPlaceProfile, AReplacementPublishedLaterIsTakenWithTheRecordingKept) {
    server.serve(gwtest::kOfficialProfileTarget, {200, profileReplacingRollAndHeight("Downloaded").dump()});
    ASSERT_NO_FATAL_FAILURE(startRecording(storedAskingForItsDownload()));
    ASSERT_TRUE(runUntil([] { return groupInForce() == "Downloaded" && !live().takeOverRunning(); }));
    ASSERT_NO_FATAL_FAILURE(expectRecordingGoesOnFor(15.0));

    const std::shared_ptr<Tape> tape = recording();
    host.defineDataRef(kNeverPublished, 2);
    host.set(kNeverPublished, 12.5);
    ASSERT_NO_FATAL_FAILURE(expectRecordingGoesOnFor(1.5));
    EXPECT_TRUE(held(kNeverPublished));
    EXPECT_TRUE(held(kPublished));
    EXPECT_EQ(recording(), tape);
    EXPECT_EQ(tape->recording.back().heldNumber(kNeverPublished), 12.5) << "recorded from here on";
    EXPECT_EQ(tape->recording.front().heldNumber(kNeverPublished), std::nullopt);
    EXPECT_EQ(count("[INFO] Live snapshot takes the dataref published since its profile was applied: '" +
                    kNeverPublished + "'"),
              1);
    EXPECT_EQ(count("Dataref not found (ManagedDataref):" + kNeverPublished), 1);
    expectNoRetryOfTheProfile();

    ASSERT_NO_FATAL_FAILURE(expectRecordingGoesOnFor(10.0));
    EXPECT_EQ(count("Live snapshot takes the dataref"), 1);
}

// Each round of opening the settings window and "Apply + Save" reads the
// profile file again and re-initialises the live snapshot: the replacement
// never published is looked up once, with the holder's line, whatever the
// rounds. Published, the main loop's check takes it; withdrawn by the
// aircraft's plug-in, the snapshot drops it with a line of its own, and the
// rounds after that say nothing more.
TEST_F(InPlaceProfile, RoundsOfApplyAndSaveLogAReplacementNeverPublishedOnce) {
    ASSERT_NO_FATAL_FAILURE(startRecording(storedWithoutDownloads()));
    writeFile(kProfileFile, profileReplacingRollAndHeight("Edited").dump(4));
    const std::string holderLine = "Dataref not found (ManagedDataref):" + kNeverPublished;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(applyAndSave());
        ASSERT_EQ(groupInForce(), "Edited");
        EXPECT_EQ(count(holderLine), 1);
    }

    gwtest::AircraftPluginDataref published(kNeverPublished);
    published.publish(12.5);
    ASSERT_NO_FATAL_FAILURE(expectRecordingGoesOnFor(1.5));
    EXPECT_TRUE(held(kNeverPublished));
    published.withdraw();
    ASSERT_NO_FATAL_FAILURE(expectRecordingGoesOnFor(1.5));
    EXPECT_FALSE(held(kNeverPublished));
    EXPECT_EQ(recording()->recording.back().heldNumber(kNeverPublished), std::nullopt);
    for (int round = 4; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(applyAndSave());
    }
    ASSERT_NO_FATAL_FAILURE(expectRecordingGoesOnFor(5.0));
    EXPECT_EQ(count(holderLine), 1);
    EXPECT_EQ(count("Live snapshot takes the dataref published since its profile was applied: '" + kNeverPublished + "'"), 1);
    EXPECT_EQ(count("Live snapshot drops the dataref no longer published: '" + kNeverPublished + "'"), 1);
    EXPECT_EQ(count("Exception in"), 0);
    expectNoRetryOfTheProfile();
}
