// Datarefs an aircraft publishes after the live snapshot looked them up in
// vain: the settings window's check of a condition answers with their value
// within seconds and follows it as it changes, however the aircraft's profile
// came to be on or off, and an aircraft change
// reads through its replacements what that aircraft publishes from the frame
// its profile is applied. The whole plug-in runs in-process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "PluginWithRepository.h"
#include "analysis/Phase.h"
#include "analysis/Recorder.h"
#include "support/AircraftPluginDataref.h"
#include "ui/ControlClicks.h"
#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"

using nlohmann::ordered_json;

namespace {

class LateDatarefs : public PluginWithRepositoryTest {
protected:
    void TearDown() override {
        prefs::trackControls(nullptr);
        PluginWithRepositoryTest::TearDown();
    }

    // Starts the plug-in and lets its main loop apply the aircraft's profile.
    void startWithProfile(const std::string& file, const ordered_json& profile) {
        writeFile(file, profile.dump(4));
        ASSERT_NO_FATAL_FAILURE(startPlugin());
        ASSERT_TRUE(plugin.enable());
        host.runFor(4.5);
        ASSERT_EQ(count("Aircraft change detected"), 1);
    }

    void click(const std::string& label) {
        ASSERT_NO_FATAL_FAILURE(
            gwtest::clickControl(host, PreferencesWindow::Instance()->GetWindowId(), spots, label));
    }

    prefs::ControlSpots spots;
};

const std::string kLateDataref = "b738/late_value";
const std::string kLateCondition = "$" + kLateDataref + " > 0";

ordered_json checkedProfile(bool enabled) {
    return {{"enabled", enabled},
            {"autoUpdate", false},
            {"checkHeights", {{{"name", "Late"}, {"height", 500}, {"primaryCondition", kLateCondition}}}}};
}

class LateDatarefsCheck;

// A way the aircraft's profile comes to be on or off while the pilot checks
// a condition in the settings window.
struct CheckPath {
    const char* name;
    bool startsEnabled;  // the B738's profile file when the plug-in starts
    void (LateDatarefsCheck::*take)();
    bool enabled;  // the profile once the path is taken
};

// The check height's condition names a dataref the aircraft publishes only
// after the pilot first checked it; five seconds later the check answers
// with its value, and five seconds after it changed with its new value,
// however the aircraft's profile came to be on or off: the live snapshot is
// refreshed either way.
class LateDatarefsCheck : public LateDatarefs, public ::testing::WithParamInterface<CheckPath> {
public:
    void asStarted() {}
    void switchOffInTheSettingsWindow() {
        PreferencesWindow::Instance()->show(true);
        host.runFrames(2);
        ASSERT_NO_FATAL_FAILURE(click("Aircraft"));
        ASSERT_NO_FATAL_FAILURE(click("B738 by Zibo"));
        ASSERT_NO_FATAL_FAILURE(click("\uf0c7 Apply + Save"));
        host.runFor(6.0);  // the recorder's loop stops at its next call
    }
    // From the B738 (profile off) to an A320 whose profile is on, and back.
    void changeAircraftAndBack() {
        writeFile(std::string(kProfileFolder) + "A320_by_Abcde.gwcfg", checkedProfile(true).dump(4));
        host.setText("sim/aircraft/view/acf_ICAO", "A320");
        host.setText("sim/aircraft/view/acf_author", "Abcdefgh");
        host.runFor(6.0);  // recording, the snapshot refreshed by the recorder
        ASSERT_EQ(count("Aircraft change detected:B738_by_Zibo->A320_by_Abcdefgh;"), 1);
        host.setText("sim/aircraft/view/acf_ICAO", "B738");
        host.setText("sim/aircraft/view/acf_author", "Zibo");
        host.runFor(2.0);
        ASSERT_EQ(count("Aircraft change detected:A320_by_Abcdefgh->B738_by_Zibo;"), 1);
    }
    void disableAndEnable() {
        plugin.disable();
        ASSERT_TRUE(plugin.enable());
        host.runFor(4.5);
        ASSERT_EQ(count("Aircraft change detected"), 2);
    }
    void startAReplay() { host.set("sim/time/is_in_replay", 1); }
};

const CheckPath kCheckPaths[] = {
    {"On", true, &LateDatarefsCheck::asStarted, true},
    {"Off", false, &LateDatarefsCheck::asStarted, false},
    {"SwitchedOffInTheSettingsWindow", true, &LateDatarefsCheck::switchOffInTheSettingsWindow, false},
    {"OffAfterAnAircraftChange", false, &LateDatarefsCheck::changeAircraftAndBack, false},
    {"OffAfterADisableAndEnable", false, &LateDatarefsCheck::disableAndEnable, false},
    {"OnInAReplay", true, &LateDatarefsCheck::startAReplay, true},
    {"OffInAReplay", false, &LateDatarefsCheck::startAReplay, false},
};

TEST_P(LateDatarefsCheck, TheSettingsWindowsCheckAnswersWithTheCurrentValue) {
    const CheckPath& path = GetParam();
    ASSERT_NO_FATAL_FAILURE(startWithProfile(kProfileFile, checkedProfile(path.startsEnabled)));
    prefs::trackControls(&spots);
    ASSERT_NO_FATAL_FAILURE((this->*path.take)());
    ASSERT_EQ(AircraftConfig::Instance()->enabled, path.enabled);
    ASSERT_EQ(Phase::Instance()->get() == DISABLED, !path.enabled) << "the recorder stopped with the profile off";
    PreferencesWindow* window = PreferencesWindow::Instance();
    window->show(true);
    host.runFrames(2);
    ASSERT_NO_FATAL_FAILURE(click("Aircraft"));
    if (!path.enabled) {
        ASSERT_NO_FATAL_FAILURE(click("B738 by Zibo"));  // in the window's copy only
    }
    ASSERT_NO_FATAL_FAILURE(click("Edit###CheckHeight1"));
    ASSERT_NO_FATAL_FAILURE(click("Check## " + kLateCondition));
    EXPECT_EQ(window->getCheckHeightEdit().checkState, 3) << "not published yet";

    host.defineDataRef(kLateDataref, xplmType_Float);
    host.set(kLateDataref, 1.0);
    host.runFor(5.0);
    ASSERT_NO_FATAL_FAILURE(click("Check## " + kLateCondition));
    EXPECT_EQ(window->getCheckHeightEdit().checkState, 1) << "published as 1 5 s ago";

    host.set(kLateDataref, 0.0);
    host.runFor(5.0);
    ASSERT_NO_FATAL_FAILURE(click("Check## " + kLateCondition));
    EXPECT_EQ(window->getCheckHeightEdit().checkState, 2) << "set to 0 5 s ago";
    EXPECT_EQ(AircraftConfig::Instance()->enabled, path.enabled);
    EXPECT_EQ(count("[ERROR] Dataref not found (ManagedDataref):" + kLateDataref), 1);
}

INSTANTIATE_TEST_SUITE_P(Profile, LateDatarefsCheck, ::testing::ValuesIn(kCheckPaths),
                         [](const ::testing::TestParamInfo<CheckPath>& info) { return info.param.name; });

// The A320 replaces the NAV1 frequency by a dataref of its own that it never
// publishes, so the live snapshot looked it up in vain; the B738 names the
// same replacement and its plug-in publishes it. From the frame the B738's
// profile is applied, reads through the replacements give the B738's value.
TEST_F(LateDatarefs, AnAircraftChangeReadsThroughItsReplacementsWhatThatAircraftPublishes) {
    const std::string own = "sim/cockpit/radios/nav1_freq_hz";
    const std::string replacement = "acf/radios/nav1_freq";
    const ordered_json profile = {{"autoUpdate", false},
                                  {"replace_dref", {{{"old", own}, {"new", replacement}}}}};
    host.set(own, 120);
    host.setText("sim/aircraft/view/acf_ICAO", "A320");
    host.setText("sim/aircraft/view/acf_author", "Abcdefgh");
    writeFile(std::string(kProfileFolder) + "B738_by_Zibo.gwcfg", profile.dump(4));
    ASSERT_NO_FATAL_FAILURE(startWithProfile(std::string(kProfileFolder) + "A320_by_Abcde.gwcfg", profile));
    AllDref& live = Recorder::Instance()->liveSnapshot;
    EXPECT_EQ(live.getAdditional(own, true).val(), 120.0);
    EXPECT_TRUE(live.lookedUpInVain(replacement));

    gwtest::AircraftPluginDataref published(replacement);
    published.publish(11030);
    host.setText("sim/aircraft/view/acf_ICAO", "B738");
    host.setText("sim/aircraft/view/acf_author", "Zibo");
    const std::string change = "[INFO] Aircraft change detected:A320_by_Abcdefgh->B738_by_Zibo;";
    for (int frame = 0; frame < 100 && count(change) == 0; ++frame) host.runFrames(1);
    ASSERT_EQ(count(change), 1);
    EXPECT_EQ(live.getAdditional(own, true).val(), 11030.0) << "in the frame of the change";
    EXPECT_EQ(count("[ERROR] Dataref not found (ManagedDataref):" + replacement), 1);
    EXPECT_EQ(count("Live snapshot takes the dataref"), 0);
}

}  // namespace
