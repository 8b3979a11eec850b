// The general tab of the settings window through the host's mouse and
// keyboard: the report choice, the hide-time slider, the unsaved-changes mark,
// "Apply + Save" and its steps, the window positions, the user ID and a
// settings file that cannot be written.
#include "PreferencesTestSupport.h"
#include "imgui.h"

namespace {

// Fixture for the general tab. Each test writes the settings, opens the window, clicks or types,
// and checks the window's copy, the live settings or the file.
class General : public PreferencesTest {
protected:
    // The settings are written before opening, so the copy starts from them. Selecting the tab
    // makes its widgets reachable by label.
    PreferencesWindow& openGeneral(const nlohmann::json& settings) {
        writeSettings(settings);
        PreferencesWindow& w = open();
        selectTab("General");
        return w;
    }
    bool changedMarkShown() { return isUnsavedRed(colourOf(ICON_SAVE " Apply + Save")); }
    // Builds the report section with a fixed hide time of 30. The report kind is stored under
    // short.enabeld.
    static nlohmann::json report(int showMode, bool shortReport) {
        return {{"report", {{"show_mode", showMode}, {"short", {{"enabeld", shortReport}}}, {"hide_time", 30}}}};
    }
};

// Each case gives the mode and kind in the file, the button clicked (or none), and the mode and
// kind expected. From mode 0, either kind gives mode 1. From mode 3, a kind keeps 3 and changes
// only the kind. Never gives 0 and keeps the kind. The ##123 combo and the slider are drawn only
// when the mode is not 0, and only a click marks the page changed.
TEST_F(General, TheReportChoiceSetsTheShowModeAndTheReportKind) {
    const struct {
        int mode;
        bool shortReport;
        const char* click;  // nullptr: just open
        int expectedMode;
        bool expectedShort;
    } cases[] = {
        {0, true, nullptr, 0, true},
        {0, true, "Short report##123", 1, true},
        {0, true, "Detailed report##1", 1, false},
        {2, true, "Never", 0, true},
        {3, true, "Detailed report##2", 3, false},
        {3, false, "Short report##123", 3, true},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.mode) + (c.shortReport ? " short, " : " detailed, ") +
                                 (c.click ? c.click : "opened");
        PreferencesWindow& w = openGeneral(report(c.mode, c.shortReport));
        if (c.click) click(c.click);
        EXPECT_EQ(w.getGeneralCopy().reportShowMode, c.expectedMode) << what;
        EXPECT_EQ(w.getGeneralCopy().shortReportEnabled, c.expectedShort) << what;
        EXPECT_EQ(drawn("##123"), c.expectedMode != 0) << what;
        EXPECT_EQ(drawn("##autoHideSlider"), c.expectedMode != 0) << what;
        EXPECT_EQ(changedMarkShown(), c.click != nullptr) << what;
    }
    // Opening the ##123 combo and choosing "at gate" sets the mode to 3.
    PreferencesWindow& w = openGeneral(report(1, true));
    click("##123");
    click("at gate");
    EXPECT_EQ(w.getGeneralCopy().reportShowMode, 3);
}

TEST_F(General, TheSlidersRightEndIsNeverAndIsSavedAs9999) {
    PreferencesWindow& w = openGeneral(report(1, true));
    // Press, drag and release each get their own frame, so the slider sees a held drag. Moving 400
    // px right takes it to its end, which the copy holds as 120.
    const auto [x, y] = boxel("##autoHideSlider");
    host.mouseDown(x, y);
    host.runFrames(1);
    host.mouseDrag(x + 400, y);
    host.runFrames(1);
    host.mouseUp(x + 400, y);
    host.runFrames(1);
    EXPECT_EQ(w.getGeneralCopy().reportHideTime, 120);
    EXPECT_TRUE(changedMarkShown());
    click(ICON_SAVE " Apply + Save");
    // Saving writes the end value as 9999, and the reloaded copy holds 9999 too, so no mark is
    // left.
    EXPECT_EQ(readJson(kSettingsFile)["report"]["hide_time"], 9999);
    EXPECT_EQ(w.getGeneralCopy().reportHideTime, 9999);
    EXPECT_FALSE(changedMarkShown());
}

TEST_F(General, OnlineModeOrRepositoryAloneMarkThePageChangedAndApplyRunsItsStepsInOrder) {
    PreferencesWindow& w = openGeneral({});
    click("Other");
    click("Online mode");
    // After one toggle of Online mode, compare reports a difference from the live settings.
    // Toggling back removes the mark, so the mark follows the difference and not the number of
    // clicks.
    EXPECT_TRUE(w.getGeneralCopy().compare(*GeneralConfig::Instance()));
    EXPECT_TRUE(changedMarkShown());
    click("Online mode");
    EXPECT_FALSE(changedMarkShown());

    click("Virtual airline");
    typeInto("##vaRepository", "air/line");
    clickAway();
    EXPECT_TRUE(changedMarkShown());
    // Information of an airline set before: reset by the apply.
    VAInfo::Instance()->use_custom = true;
    VAInfo::Instance()->revert_to_default = false;
    LogWatch log;
    click(ICON_SAVE " Apply + Save");
    EXPECT_TRUE(log.inOrder({"[DEBUG] VA Set", "[DEBUG] LoadFile(./Output/preferences/Glideward/general.cfg)",
                             "[DEBUG] VA Set"}))
        << log.dump();
    EXPECT_EQ(readJson(kSettingsFile)["va"]["github"], "air/line");
    EXPECT_FALSE(VAInfo::Instance()->use_custom);
    EXPECT_TRUE(VAInfo::Instance()->revert_to_default);
    EXPECT_EQ(GeneralConfig::Instance()->get_va_github(), "air/line");
    EXPECT_FALSE(changedMarkShown());

    // An empty name applied leaves the airline's information reset.
    typeInto("##vaRepository", "");
    click(ICON_SAVE " Apply + Save");
    EXPECT_EQ(GeneralConfig::Instance()->get_va_github(), "");
    EXPECT_FALSE(readJson(kSettingsFile).contains("va"));
}

// Apply writes the whole file even with nothing changed, so it differs from the file the fixture
// wrote. It keeps the userID and reloads the settings exactly once.
TEST_F(General, ApplyWithoutChangesStillSavesAndReloads) {
    openGeneral({});
    const nlohmann::json before = readJson(kSettingsFile);
    LogWatch log;
    click(ICON_SAVE " Apply + Save");
    const nlohmann::json after = readJson(kSettingsFile);
    EXPECT_NE(after, before) << "written whole";
    EXPECT_EQ(after["userID"], kUserID);
    EXPECT_EQ(log.count("[DEBUG] LoadFile(./Output/preferences/Glideward/general.cfg)"), 1);
}

// Reset window positions writes the file at once, without Apply. The button is drawn only while a
// position is stored, so it is gone after the reset.
TEST_F(General, ResetWindowPositionsSavesAtOnceAndIsOfferedOnlyWithAPositionStored) {
    const nlohmann::json position = {{"left", 10}, {"top", 500}, {"right", 300}, {"bottom", 200}};
    openGeneral({{"approachMonitor", {{"pos", position}}}});
    click("Virtual airline");
    ASSERT_TRUE(drawn("Reset window positions"));
    click("Reset window positions");
    EXPECT_FALSE(readJson(kSettingsFile)["approachMonitor"].contains("pos"));
    EXPECT_FALSE(GeneralConfig::Instance()->approachMonitorPos);
    EXPECT_FALSE(drawn("Reset window positions"));
}

TEST_F(General, TheUserIDIsShownAndCopiedWholeButNeverLoggedWhole) {
    // The watch starts before opening, so loading, copying and saving are all covered. The ID must
    // not appear in any log line, yet it must be on the clipboard and in the file.
    LogWatch log;
    openGeneral({});
    click("Virtual airline");
    click("\uf0c5###copyUserID");
    // The window's interface is the one the host drew last.
    EXPECT_STREQ(ImGui::GetClipboardText(), kUserID);
    click(ICON_SAVE " Apply + Save");
    EXPECT_EQ(log.count(kUserID), 0) << log.dump();
    EXPECT_EQ(readJson(kSettingsFile)["userID"], kUserID);
}

// With a version set on OnlineInfo, clicking the download-page link logs exactly one error that
// opening links is not supported.
TEST_F(General, TheDownloadPageCannotBeOpenedOnThisPlatform) {
    OnlineInfo::Instance()->version = semver::version{9, 0, 0};
    openGeneral({});
    LogWatch log;
    click("Go to download page (opens browser)");
    EXPECT_EQ(log.count("[ERROR] Opening links not supported on this platform"), 1);
}

TEST_F(General, ALockedSettingsFileIsLeftAsItIsAndTheEditsStayUnsaved) {
    PreferencesWindow& w = openGeneral(report(1, true));
    const std::string before = readFile(kSettingsFile);
    // With the file locked, saving the edit to Never (0) leaves the file unchanged. The copy keeps
    // 0 while the live settings stay at 1, the value the file still holds.
    fs::permissions(kSettingsFile, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    click("Never");
    LogWatch log;
    click(ICON_SAVE " Apply + Save");
    EXPECT_EQ(readFile(kSettingsFile), before);
    EXPECT_GE(log.count("[ERROR]"), 1) << log.dump();
    EXPECT_EQ(w.getGeneralCopy().reportShowMode, 0) << "the pilot's edit is kept";
    EXPECT_EQ(GeneralConfig::Instance()->reportShowMode, 1) << "the live settings follow the file";
    EXPECT_TRUE(changedMarkShown());
}

// A window saves its position itself (its own menu) while the settings window
// is open: "Apply + Save" keeps it, in the live settings and on disk.
TEST_F(General, ApplyKeepsTheWindowPositionsTheWindowsSavedMeanwhile) {
    // These positions are saved by the live settings after the page opened. Their top of 900
    // differs from the file's 500, so the test can tell which positions the apply kept.
    const WndRect saved{40, 900, 300, 860};
    nlohmann::json settings = report(1, true);
    settings["report"]["short"]["pos"] = {{"left", 10}, {"top", 500}, {"right", 300}, {"bottom", 200}};
    openGeneral(settings);
    GeneralConfig* live = GeneralConfig::Instance();
    ASSERT_TRUE(live->shortReportPos);
    live->shortReportPos = saved;
    live->approachMonitorPos = saved;
    // This save writes the new positions to disk before the page's own edit is made.
    ASSERT_TRUE(live->save());
    click("Never");
    click(ICON_SAVE " Apply + Save");
    EXPECT_EQ(live->reportShowMode, 0) << "the page's own edit is applied";
    // Both positions must come through the apply with top 900, in the live settings and in the
    // file.
    for (const std::optional<WndRect>* position : {&live->shortReportPos, &live->approachMonitorPos}) {
        ASSERT_TRUE(*position);
        EXPECT_EQ((*position)->top, saved.top);
    }
    const nlohmann::json file = readJson(kSettingsFile);
    EXPECT_EQ(file["report"]["short"]["pos"]["top"], saved.top) << file.dump();
    EXPECT_EQ(file["approachMonitor"]["pos"]["top"], saved.top);
}

TEST_F(General, AResetOfTheWindowPositionsThatCannotBeSavedSaysSo) {
    const nlohmann::json position = {{"left", 10}, {"top", 500}, {"right", 300}, {"bottom", 200}};
    writeSettings({{"touchdownIndicator", {{"pos", position}}}});
    // openCaptured records the window's drawn text, so drew can look for the error message after
    // the failed reset.
    Captured<PreferencesWindow>& w = openCaptured();
    selectTab("General");
    click("Virtual airline");
    const std::string before = readFile(kSettingsFile);
    fs::permissions(kSettingsFile, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    click("Reset window positions");
    // One more frame is run before the captured text is checked.
    host.runFrames(1);
    EXPECT_EQ(readFile(kSettingsFile), before);
    // The locked file must stay unchanged, and the window must say so instead of failing silently.
    EXPECT_TRUE(w.drew("The settings could not be saved. See log for details")) << w.drawn;
}

TEST_F(General, TheUsageDataHelpEndsWithTheBuildsContactAddress) {
    openGeneral({});
    click("Other");
    host.runFrames(1);
    // The help text under Other must end with the contact address the build defines.
    EXPECT_TRUE(drawn(std::string("Sends the report to my server.\nNo personal information will be sent!\nThese "
                                  "information will help creating and improving aircraft profiles and Glideward "
                                  "itself. Thanks!\n\nIf you have any questions, feel free to contact me on "
                                  "Discord or Mail: ") +
                      GW_CONTACT_ADDRESS));
}

}  // namespace
