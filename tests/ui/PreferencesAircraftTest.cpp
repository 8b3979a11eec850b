// The aircraft tab of the settings window through the host's mouse and
// keyboard: the header, the taxi speed, the check heights and their dialogs,
// the bottom bar, an aircraft change while the window is open, and saves that
// go to disk atomically or, for a locked file, not at all and not silently.
#include <functional>

#include "PreferencesTestSupport.h"
#include "ui/WelcomeWindow.h"

namespace {

class Aircraft : public PreferencesTest {
protected:
    // Writes the profile before opening so that the window's copy is read from it. The tab must be
    // selected before any of its widgets can be found by label.
    PreferencesWindow& openAircraft(const nlohmann::json& profile) {
        writeProfile(profile);
        PreferencesWindow& w = open();
        selectTab("Aircraft");
        return w;
    }
    // Builds a check-height list in the profile's JSON form. Heights go up 100 ft per entry
    // starting at 600, because `feet += 100` runs before each value is stored. So {"A", "B", "C"}
    // gives A 600, B 700 and C 800, which the labels in the tests below rely on.
    static nlohmann::json heights(const std::vector<std::string>& names) {
        nlohmann::json list = nlohmann::json::array();
        int feet = 500;
        for (const std::string& name : names)
            list.push_back({{"name", name}, {"height", feet += 100}, {"primaryCondition", "1"}, {"description", name + " text"}});
        return {{"checkHeights", list}};
    }
    // Reads the names from the window's copy rather than from the file, so edits that are not yet
    // saved are seen.
    std::vector<std::string> heightNames() const {
        std::vector<std::string> names;
        for (const CheckHeight& h : window->getAircraftCopy().checkHeights) names.push_back(h.getName());
        return names;
    }
    // Builds the list entry's label from name, height and index: ("B", 700, 1) gives "B (700
    // ft)##1". The index after ## keeps two entries with the same name and height apart.
    static const std::string label(const std::string& name, int feet, int index) {
        return name + " (" + std::to_string(feet) + " ft)##" + std::to_string(index);
    }
    // The unsaved-changes mark is the colour of the save button's text, not a separate widget.
    bool changedMarkShown() { return isUnsavedRed(colourOf(ICON_SAVE " Apply + Save")); }
};

// A disabled profile draws only its header and offers reset. Ticking the header enables the
// profile in the copy, which counts as a change, so the bottom bar swaps reset for Discard.
// Discard then puts the copy back to disabled.
TEST_F(Aircraft, ADisabledProfileShowsOnlyItsHeaderUntilTicked) {
    openAircraft({{"enabled", false}});
    EXPECT_TRUE(drawn("B738 by Zibo"));
    EXPECT_FALSE(drawn("auto-update"));
    EXPECT_FALSE(drawn("taxi speed"));
    EXPECT_FALSE(changedMarkShown());
    EXPECT_TRUE(drawn("reset"));
    click("B738 by Zibo");
    EXPECT_TRUE(drawn("auto-update"));
    EXPECT_TRUE(drawn("Add requirement"));
    EXPECT_TRUE(changedMarkShown());
    EXPECT_TRUE(drawn("Discard"));
    EXPECT_FALSE(drawn("reset"));
    click("Discard");
    EXPECT_FALSE(window->getAircraftCopy().enabled);
    EXPECT_TRUE(drawn("reset"));
}

// Reset fills the copy with the defaults: taxi speed 30 and one "Default" check height, with the
// ICAO kept. The file stays byte for byte the same until Apply + Save writes it.
TEST_F(Aircraft, ResetPutsTheDefaultProfileIntoTheCopyOnly) {
    PreferencesWindow& w = openAircraft({{"speed", {{"taxi", 12}}}, {"checkHeights", heights({"A", "B"})["checkHeights"]}});
    const std::string before = readFile(kProfileFile);
    click("reset");
    EXPECT_EQ(w.getAircraftCopy().taxiSpeed, 30);
    EXPECT_EQ(heightNames(), std::vector<std::string>{"Default"});
    EXPECT_EQ(w.getAircraftCopy().getICAO(), "B738");
    EXPECT_EQ(readFile(kProfileFile), before);
    EXPECT_TRUE(drawn("Discard"));
    click(ICON_SAVE " Apply + Save");
    EXPECT_EQ(readJson(kProfileFile)["speed"]["taxi"], 30);
    EXPECT_EQ(readJson(kProfileFile)["acf"]["icao"], "B738");
}

// Each case gives the text typed, the value the copy holds while editing, and the value saved. The
// field takes the leading integer: "12kn" gives 12, "+7.9" gives 7 and empty gives 0. Saving
// clamps to 3..30, so -4 and 0 become 3 and 45 becomes 30.
TEST_F(Aircraft, TheTaxiSpeedIsReadUpToTheFirstOtherCharacterAndClampedOnSave) {
    const struct {
        const char* typed;
        int inCopy;
        int saved;
    } cases[] = {{"12kn", 12, 12}, {"", 0, 3}, {"  -4", -4, 3}, {"45", 45, 30}, {"+7.9", 7, 7}};
    PreferencesWindow& w = openAircraft({});
    for (const auto& c : cases) {
        typeInto("taxi speed", c.typed);
        EXPECT_EQ(w.getAircraftCopy().taxiSpeed, c.inCopy) << '"' << c.typed << '"';
        // Clicking away ends the edit before the save, so the typed value is committed.
        clickAway();
        click(ICON_SAVE " Apply + Save");
        EXPECT_EQ(readJson(kProfileFile)["speed"]["taxi"], c.saved) << '"' << c.typed << '"';
        EXPECT_EQ(w.getAircraftCopy().taxiSpeed, c.saved) << "the reloaded copy shows what was saved";
        EXPECT_FALSE(changedMarkShown());
    }
}

TEST_F(Aircraft, CheckHeightsMoveWithTheirSelectionAndTheLastDeletedLeavesTheDefault) {
    PreferencesWindow& w = openAircraft(heights({"A", "B", "C"}));
    struct Step {
        const char* what;
        std::string select;
        const char* button;
        std::vector<std::string> names;
        int selected;
    };
    // Moving the first entry up or the last one down changes neither the order nor the selection.
    // Moving B up swaps it with A, and the selection follows it to index 0.
    const Step steps[] = {
        {"the first one up: nothing", label("A", 600, 0), CHECK_HEIGHT_UP, {"A", "B", "C"}, 0},
        {"the last one down: nothing", label("C", 800, 2), CHECK_HEIGHT_DOWN, {"A", "B", "C"}, 2},
        {"the second one up: swapped, still selected", label("B", 700, 1), CHECK_HEIGHT_UP, {"B", "A", "C"}, 0},
    };
    for (const Step& step : steps) {
        click(step.select);
        click(step.button);
        EXPECT_EQ(heightNames(), step.names) << step.what;
        EXPECT_EQ(w.getCheckHeightIndex(), step.selected) << step.what;
    }
    // Each pass deletes the selected entry and confirms the dialog. After the third pass the list
    // is not empty but holds one "Default" entry at 1000 ft, selected at index 0.
    for (int left = 3; left > 0; --left) {
        click("DELETE");
        click("OK");
    }
    EXPECT_EQ(heightNames(), std::vector<std::string>{"Default"});
    EXPECT_EQ(w.getCheckHeightIndex(), 0);
    EXPECT_EQ(w.getAircraftCopy().checkHeights[0].getHeight(), 1000);
    click("Add check height...");
    EXPECT_EQ(heightNames(), (std::vector<std::string>{"Default", "Untitled check height"}));
    EXPECT_EQ(w.getCheckHeightIndex(), 0) << "adding does not change the selection";
}

TEST_F(Aircraft, TheCheckHeightDialogClampsTheHeightGivesADefaultNameAndChecksItsCondition) {
    PreferencesWindow& w = openAircraft(heights({"A"}));
    click("Edit###CheckHeight1");
    ASSERT_TRUE(drawn("check height (ft)"));
    // The state each condition must give: "1" gives 1, "0" and "#CH" give 2, and a malformed
    // expression or an unknown dataref gives 3.
    const struct {
        const char* condition;
        int state;
    } checks[] = {{"#CH", 2}, {"1", 1}, {"0", 2}, {"1 +* (", 3}, {"$sim/no/such/dataref > 1", 3}};
    for (const auto& c : checks) {
        typeInto("##requirement1", c.condition);
        // The Check button's label carries the condition after "## ", so each case must click the
        // button built from its own text.
        click(std::string("Check## ") + c.condition);
        EXPECT_EQ(w.getCheckHeightEdit().checkState, c.state) << c.condition;
    }
    typeInto("##requirement1", "1");
    // An empty name and 100 ft are both out of bounds. The apply names the entry "Untitled check
    // height" and raises the height to the lower limit of 250, logging the error exactly once.
    typeInto("Name", "");
    typeInto("check height (ft)", "100");
    // The watch starts just before APPLY, so the count covers this apply alone.
    LogWatch log;
    click("APPLY");
    const CheckHeight& applied = w.getAircraftCopy().checkHeights[0];
    EXPECT_EQ(applied.getName(), "Untitled check height");
    EXPECT_EQ(applied.getHeight(), 250);
    EXPECT_EQ(log.count("[ERROR] Could not set a checkheight of 100 ft! Valid range: 250-2000. Using: 250"), 1);
    EXPECT_FALSE(drawn("check height (ft)")) << "the dialog closed";
    click("Edit###CheckHeight1");
    // Reopening resets checkState to 0, although a check was run during the previous opening.
    EXPECT_EQ(w.getCheckHeightEdit().checkState, 0) << "every opening starts unchecked";
}

TEST_F(Aircraft, AnAircraftChangeReplacesTheCopyAndResetsTheSelections) {
    PreferencesWindow& w = openAircraft(heights({"A", "B", "C"}));
    // The selections made before the change: the third check height and a requirement in one of
    // two newly added groups.
    click(label("C", 800, 2));
    click("Add requirement");
    click("Add requirement");
    click("Untitled requirement##single");
    // Another aircraft, whose profile has a single check height, as the recorder refreshes the tab.
    *AircraftConfig::Instance() = AircraftConfig("A320", "Abcdefgh", false);
    // updateACContent makes the window take a new copy from the live instance. One frame is run so
    // that the header is drawn again.
    w.updateACContent();
    host.runFrames(1);
    EXPECT_EQ(w.getAircraftCopy().getICAO(), "A320");
    EXPECT_TRUE(drawn("A320 by Abcdefgh"));
    EXPECT_TRUE(w.getAircraftCopy().requirementGroups.empty());
    EXPECT_EQ(w.selectedRequirement(), nullptr);
    // The check-height index stays 2 although the new profile holds one entry. The buttons for a
    // selected entry, DELETE and up, are therefore not drawn.
    EXPECT_EQ(w.getCheckHeightIndex(), 2) << "kept, naming no check height";
    EXPECT_FALSE(drawn("DELETE"));
    EXPECT_FALSE(drawn(CHECK_HEIGHT_UP));
}

TEST_F(Aircraft, ALockedProfileFileIsLeftAsItIsAndTheEditsStayUnsaved) {
    PreferencesWindow& w = openAircraft({});
    const std::string before = readFile(kProfileFile);
    // Removing every write bit makes the save fail. The file must stay unchanged and an error must
    // be logged. The copy keeps the added requirement while the live profile stays as loaded, so
    // the mark still shows.
    fs::permissions(kProfileFile, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    click("Add requirement");
    LogWatch log;
    click(ICON_SAVE " Apply + Save");
    EXPECT_EQ(readFile(kProfileFile), before);
    EXPECT_GE(log.count("[ERROR]"), 1) << log.dump();
    EXPECT_EQ(w.getAircraftCopy().requirementGroups.size(), 1u) << "the pilot's edit is kept";
    EXPECT_TRUE(AircraftConfig::Instance()->requirementGroups.empty()) << "the live profile follows the file";
    EXPECT_TRUE(changedMarkShown());
    // Unlocked, the same button saves.
    fs::permissions(kProfileFile, fs::perms::owner_write, fs::perm_options::add);
    click(ICON_SAVE " Apply + Save");
    EXPECT_EQ(readJson(kProfileFile)["requirementGroups"].size(), 1u);
    EXPECT_FALSE(changedMarkShown());
}

// A reload that finds no file greets the pilot: the welcome window, built the
// first time inside the settings window's frame, which goes on to its end.
TEST_F(Aircraft, ALoadThatOpensTheWelcomeWindowFinishesItsFrameAndBothWindowsDraw) {
    // Each case names the tab to load from, how its file is lost, and the one debug line the load
    // must log.
    struct Case {
        const char* tab;
        std::function<void()> loseFile;
        const char* welcomeLog;
    };
    const Case cases[] = {
        {"Aircraft", [] { fs::remove(kProfileFile); }, "[DEBUG] Show welcome window(0,1)"},
        {"General", [] { writeFile(kSettingsFile, R"({"dev_mode": true, "online_mode": false})"); },
         "[DEBUG] Show welcome window(1,1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        writeSettings({{"dev_mode", true}});
        writeProfile({});
        open();
        selectTab(c.tab);
        // The welcome window is destroyed first, so the load builds it again during the settings
        // window's frame.
        WindowInstance<WelcomeWindow>::destroy();
        c.loseFile();
        LogWatch log;
        click("Load");
        EXPECT_EQ(log.count(c.welcomeLog), 1) << log.dump();
        ASSERT_TRUE(WelcomeWindow::Instance()->GetVisible());
        spots.clear();
        host.runFrames(1);
        EXPECT_TRUE(drawn("Load")) << "the settings window draws on";
        // After that frame the host must report no faults and the log no errors.
        EXPECT_EQ(host.faults(), std::vector<std::string>{});
        EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
        // Releasing the window before the next case lets open() build a fresh one on the rewritten
        // files.
        window.reset();
    }
}

}  // namespace
