// The plug-in shell run in-process in the headless host, where a test can also
// reach the process-wide objects: the menu and its check-height submenu
// following the aircraft profile, the twelve commands, the window toggles and
// the main object's loops.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PluginInProcess.h"
#include "TestFiles.h"
#include "support/WriteGate.h"
#include "core/GeneralConfig.h"
#include "core/Glideward.h"
#include "core/Log.h"
#include "core/PluginMenu.h"
#include "rules/AircraftConfig.h"
#include "simhost/Host.h"
#include "ui/DetailedReportWindow.h"
#include "ui/HUDWindow.h"
#include "ui/PreferencesWindow.h"
#include "ui/ReportWindow.h"
#include "ui/TouchdownIndicatorWindow.h"
#include "ui/WelcomeWindow.h"

namespace {

using simhost::MenuItemView;
using simhost::MenuView;

// The path of menu titles from the plug-in menu down to the check-height submenu, in the form
// host.menu takes.
const std::vector<std::string> kCheckHeightMenu = {"Plugins", "Glideward", "Active check height"};

// The window objects are process-wide instances, so their visibility outlives a single test;
// hiding all six here gives every test the same starting state.
void hideAllWindows() {
    ReportWindow::Instance()->hide();
    DetailedReportWindow::Instance()->hide();
    HUDWindow::Instance()->hide();
    TouchdownIndicatorWindow::Instance()->hide();
    PreferencesWindow::Instance()->SetVisible(false);
    WelcomeWindow::Instance()->SetVisible(false);
}

class ShellTest : public PluginInProcessTest {
protected:
    // The windows are built hidden in this test's simulator; the host's reset
    // at the end stops the plug-in, which destroys them.
    void SetUp() override {
        // The base SetUp runs first, so the host exists before any window is touched or the
        // plug-in started.
        PluginInProcessTest::SetUp();
        hideAllWindows();
        // ASSERT_NO_FATAL_FAILURE ends SetUp on a failed start, and gtest then skips the test
        // body.
        ASSERT_NO_FATAL_FAILURE(startPlugin());
    }

    // A missing submenu records a failure but yields an empty MenuView rather than throwing from
    // optional::value, so the test reports its own checks.
    MenuView checkHeightMenu() const {
        const auto menu = host.menu(kCheckHeightMenu);
        EXPECT_TRUE(menu.has_value());
        return menu.value_or(MenuView{});
    }

    // Item names of the submenu with the checked one marked by "*".
    std::vector<std::string> checkHeightItems() const {
        std::vector<std::string> items;
        for (const MenuItemView& item : checkHeightMenu().items) {
            if (item.separator) {
                items.push_back("-");
                continue;
            }
            // For example, the checked second check height reads "*CH2 (600 ft)"; separators
            // become "-", so one vector comparison checks the names, the order and the mark.
            items.push_back((item.check == xplm_Menu_Checked ? "*" : "") + item.name);
        }
        return items;
    }

    // Replaces the process-wide profile's check heights with `count` entries CH1, CH2, and so on,
    // at 500 ft plus 100 ft each: 3 gives 500, 600 and 700 ft.
    static void setCheckHeights(int count) {
        AircraftConfig::CheckHeightsVector heights(std::vector<CheckHeight>{});
        for (int i = 0; i < count; ++i)
            heights.push_back(CheckHeight("CH" + std::to_string(i + 1), 500 + 100 * i, "1", ""));
        // The vector is built first and the profile lock is taken only for the assignment, the
        // same lock the plug-in's own readers take.
        std::lock_guard<std::mutex> lock(profileMutex());
        AircraftConfig::Instance()->checkHeights = heights;
    }

    // Sends the update-menu message with `from` as the sender id; the plug-in rebuilds the submenu
    // only when it sent the message to itself.
    void sendUpdateMenuMessage(XPLMPluginID from) {
        plugin.sendMessage(kUpdateMenuMessage, nullptr, from);
    }
};

TEST_F(ShellTest, TheDebugWindowsLogStartsWithTheHeaderOfThisVersion) {
    {
        // The debug window's buffer may be appended to from other threads, so it is read under the
        // log mutex.
        std::lock_guard<std::mutex> lock(logMutex());
        ASSERT_FALSE(log_vector.empty());
        EXPECT_EQ(log_vector.front(), "Glideward(1.3.3):");
    }
    // The version header goes only into the debug window's buffer, not into the simulator's log.
    EXPECT_FALSE(host.logContains("Glideward(1.3.3):")) << "the header is not a line of the simulator's log";
}

TEST_F(ShellTest, TheMenuHoldsItsItemsInOrderEachBoundToItsCommand) {
    const auto menu = host.menu({"Plugins", "Glideward"});
    ASSERT_TRUE(menu.has_value());
    std::vector<std::string> items;
    for (const MenuItemView& item : menu->items)
        items.push_back(item.separator ? "-" : item.name + (item.command.empty() ? "" : " > " + item.command));
    EXPECT_EQ(items, (std::vector<std::string>{
                         "Active check height",
                         "-",
                         "Detailed report(s) > Glideward/DetailedReport",
                         "Short report > Glideward/Report",
                         "-",
                         "Show/hide approach monitor > Glideward/ApproachMonitorWindow",
                         "Show/hide touchdown indicator > Glideward/TouchdownIndicatorWindow",
                         "-",
                         "Settings > Glideward/Settings",
                         "-",
                         "Debug > Glideward/Debug",
                     }));
    // Only the submenu has a handler; the top-level items act through their bound commands.
    EXPECT_FALSE(menu->hasHandler);
    ASSERT_TRUE(menu->items[0].submenu);
    EXPECT_TRUE(menu->items[0].submenu->hasHandler);
    // No "External links" on this platform.
    EXPECT_FALSE(host.menu({"Plugins", "Glideward", "External links"}).has_value());
}

// Each command must exist with its description and its ref in the plug-in's variable, and have
// exactly one handler: the plug-in's own, registered to run before the simulator, with the listed
// refcon. The check-height refcon is the zero-based index, and -1 means AUTO.
TEST_F(ShellTest, TheTwelveCommandsAreRegisteredBeforeTheSimulatorWithTheirReferences) {
    struct Expected {
        const char* name;
        const char* description;
        std::intptr_t reference;
        const XPLMCommandRef* command;  // where the plug-in keeps the command
        XPLMCommandCallback_f handler;
    };
    const Expected expected[] = {
        {"Glideward/checkHeights/auto", "Glideward: Check height AUTO (default)", -1, &SelectCheckHeightCommand[0],
         SelectCheckHeightCommandHandler},
        {"Glideward/checkHeights/1", "Glideward: Preselect check height 1", 0, &SelectCheckHeightCommand[1],
         SelectCheckHeightCommandHandler},
        {"Glideward/checkHeights/2", "Glideward: Preselect check height 2", 1, &SelectCheckHeightCommand[2],
         SelectCheckHeightCommandHandler},
        {"Glideward/checkHeights/3", "Glideward: Preselect check height 3", 2, &SelectCheckHeightCommand[3],
         SelectCheckHeightCommandHandler},
        {"Glideward/checkHeights/4", "Glideward: Preselect check height 4", 3, &SelectCheckHeightCommand[4],
         SelectCheckHeightCommandHandler},
        {"Glideward/checkHeights/5", "Glideward: Preselect check height 5", 4, &SelectCheckHeightCommand[5],
         SelectCheckHeightCommandHandler},
        {"Glideward/DetailedReport", "Glideward: Toggle detailed report window", 0, &ToggleDetailedReportCommand,
         ToggleDetailedReportCommandHandler},
        {"Glideward/Report", "Glideward: Toggle report window", 0, &ToggleReportCommand, ToggleReportCommandHandler},
        {"Glideward/ApproachMonitorWindow", "Glideward: Toggle approach monitor window", 0,
         &ToggleApproachMonitorCommand, ToggleApproachMonitorCommandHandler},
        {"Glideward/TouchdownIndicatorWindow", "Glideward: Toggle touchdown indicator window", 0, &ToggleTDICommand,
         ToggleTDICommandHandler},
        {"Glideward/Settings", "Glideward: Toggle settings window", 0, &TogglePreferencesCommand,
         TogglePreferencesCommandHandler},
        {"Glideward/Debug", "Glideward: Toggle debug window", 0, &ToggleDebugCommand, ToggleDebugCommandHandler},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const auto command = host.command(e.name);
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->description, e.description);
        EXPECT_EQ(command->ref, *e.command);
        ASSERT_EQ(command->handlers.size(), 1u);
        EXPECT_EQ(command->handlers[0].owner, plugin.id());
        EXPECT_TRUE(command->handlers[0].before);
        EXPECT_EQ(command->handlers[0].handler, e.handler);
        EXPECT_EQ(reinterpret_cast<std::intptr_t>(command->handlers[0].refcon), e.reference);
    }
    // Six check-height commands and six toggles make twelve, so no registration is made twice or
    // left over.
    EXPECT_EQ(plugin.registrations().commandHandlers, 12);
}

TEST_F(ShellTest, AtStartTheSubmenuShowsAutoCheckedAndTheDefaultCheckHeight) {
    // With no check heights in the profile, the submenu lists a single default entry, and AUTO is
    // checked.
    EXPECT_EQ(checkHeightItems(), (std::vector<std::string>{"*AUTO", "-", "Default (1000 ft)"}));
    EXPECT_EQ(checkHeightMenu().items[0].command, "Glideward/checkHeights/auto");
    // Item 2 comes after AUTO and the separator and is bound to checkHeights/1.
    EXPECT_EQ(checkHeightMenu().items[2].command, "Glideward/checkHeights/1");
}

TEST_F(ShellTest, ThePreselectCommandsMoveTheCheckMarkAndAutoReturnsIt) {
    setCheckHeights(3);
    // The submenu is rebuilt only on the message, so the new check heights appear only after it is
    // sent.
    sendUpdateMenuMessage(plugin.id());
    EXPECT_EQ(checkHeightItems(),
              (std::vector<std::string>{"*AUTO", "-", "CH1 (500 ft)", "CH2 (600 ft)", "CH3 (700 ft)"}));

    // The command "2" carries refcon 1, so the preselect becomes index 1, the second check height.
    host.commandOnce("Glideward/checkHeights/2");
    EXPECT_EQ(checkHeightItems(),
              (std::vector<std::string>{"AUTO", "-", "CH1 (500 ft)", "*CH2 (600 ft)", "CH3 (700 ft)"}));
    EXPECT_EQ(AircraftConfig::Instance()->checkHeights.get_manual_preselect(), 1);

    host.commandOnce("Glideward/checkHeights/auto");
    EXPECT_EQ(checkHeightItems()[0], "*AUTO");
    EXPECT_EQ(AircraftConfig::Instance()->checkHeights.get_manual_preselect(), -1);
    // A count of 0 means the handler consumed the command in each phase.
    EXPECT_EQ(host.command("Glideward/checkHeights/2")->reachedSimulator, 0);
}

TEST_F(ShellTest, OnlyTheFirstFiveOfSevenCheckHeightsAreListed) {
    setCheckHeights(7);
    sendUpdateMenuMessage(plugin.id());
    const auto items = checkHeightItems();
    // AUTO, the separator and five check heights make 7 items; CH6 and CH7 are not listed.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items.back(), "CH5 (900 ft)");
    // A selection without an item leaves every item unchecked.
    AircraftConfig::Instance()->checkHeights.set_manual_preselect(5);
    sendUpdateMenuMessage(plugin.id());
    for (const auto& item : checkHeightItems()) EXPECT_NE(item[0], '*') << item;
}

TEST_F(ShellTest, HoldingACommandRefreshesTheMarksInEveryPhaseButSelectsAtTheEnd) {
    setCheckHeights(3);
    sendUpdateMenuMessage(plugin.id());
    ASSERT_TRUE(plugin.enable());

    // A selection made elsewhere is shown as soon as any phase runs.
    AircraftConfig::Instance()->checkHeights.set_manual_preselect(0);
    host.commandBegin("Glideward/checkHeights/3");
    EXPECT_EQ(checkHeightItems()[2], "*CH1 (500 ft)");
    AircraftConfig::Instance()->checkHeights.set_manual_preselect(1);
    // Continue phases refresh the mark to index 1 but do not apply the command's own index 2.
    host.runFrames(3);  // continue phases
    EXPECT_EQ(checkHeightItems()[3], "*CH2 (600 ft)");
    EXPECT_EQ(AircraftConfig::Instance()->checkHeights.get_manual_preselect(), 1);

    // Only the end phase applies the command's refcon, 2, and moves the mark to CH3.
    host.commandEnd("Glideward/checkHeights/3");
    EXPECT_EQ(AircraftConfig::Instance()->checkHeights.get_manual_preselect(), 2);
    EXPECT_EQ(checkHeightItems()[4], "*CH3 (700 ft)");
    EXPECT_EQ(host.command("Glideward/checkHeights/3")->reachedSimulator, 0);
}

TEST_F(ShellTest, APreselectBeyondTheProfilesCheckHeightsChecksAuto) {
    // The command "4" carries index 3; the profile has no such check height, so the call is logged
    // and refused, and AUTO stays checked.
    host.commandOnce("Glideward/checkHeights/4");
    EXPECT_TRUE(host.logContains("Could not preselect check height. Index (3) out of bounds"));
    EXPECT_EQ(checkHeightItems(), (std::vector<std::string>{"*AUTO", "-", "Default (1000 ft)"}));
}

TEST_F(ShellTest, TheUpdateMessageOfAnotherPluginChangesNothing) {
    // A second in-process plug-in, used only for its id as the message sender.
    simhost::InProcessPlugin other;
    other.name = "Other";
    other.signature = "other.plugin";
    const simhost::Plugin otherPlugin = host.addInProcessPlugin(other);
    setCheckHeights(2);
    sendUpdateMenuMessage(otherPlugin.id());
    EXPECT_EQ(checkHeightItems(), (std::vector<std::string>{"*AUTO", "-", "Default (1000 ft)"}));
    EXPECT_FALSE(host.logContains("Update menu message received"));
    sendUpdateMenuMessage(plugin.id());
    // After the plug-in's own message: AUTO, the separator, CH1 and CH2 make 4 items.
    EXPECT_EQ(checkHeightItems().size(), 4u);
    EXPECT_TRUE(host.logContains("Update menu message received"));
}

TEST_F(ShellTest, EnablingBuildsTheFourWindowsHidden) {
    ASSERT_TRUE(plugin.enable());
    EXPECT_FALSE(DetailedReportWindow::Instance()->GetVisible());
    EXPECT_FALSE(ReportWindow::Instance()->GetVisible());
    EXPECT_FALSE(HUDWindow::Instance()->GetVisible());
    EXPECT_FALSE(TouchdownIndicatorWindow::Instance()->GetVisible());
    // Each was shown once on the way, so the report windows hold a hide time.
    EXPECT_TRUE(ReportWindow::Instance()->hideTime.has_value());
    EXPECT_TRUE(DetailedReportWindow::Instance()->hideTime.has_value());
}

// Pairs a command with a captureless lambda, which converts to a plain function pointer and reads
// its window's visibility.
struct WindowCommand {
    const char* command;
    bool (*visible)();
};

const WindowCommand kWindowCommands[] = {
    {"Glideward/Report", [] { return ReportWindow::Instance()->GetVisible(); }},
    {"Glideward/DetailedReport", [] { return DetailedReportWindow::Instance()->GetVisible(); }},
    {"Glideward/ApproachMonitorWindow", [] { return HUDWindow::Instance()->GetVisible(); }},
    {"Glideward/TouchdownIndicatorWindow",
     [] { return TouchdownIndicatorWindow::Instance()->GetVisible(); }},
    {"Glideward/Settings", [] { return PreferencesWindow::Instance()->GetVisible(); }},
    {"Glideward/Debug", [] { return environment && environment->getDebugWindow().GetVisible(); }},
};

TEST_F(ShellTest, EachWindowCommandTogglesItsWindowAtTheEndPhaseAndIsConsumed) {
    ASSERT_TRUE(plugin.enable());
    for (const WindowCommand& w : kWindowCommands) {
        SCOPED_TRACE(w.command);
        host.commandBegin(w.command);
        // Two frames with the command held send continue phases only.
        host.runFrames(2);
        EXPECT_FALSE(w.visible()) << "begin and continue phases do nothing";
        host.commandEnd(w.command);
        EXPECT_TRUE(w.visible());
        // A single press runs every phase, so the end phase toggles the window closed again.
        host.commandOnce(w.command);
        EXPECT_FALSE(w.visible());
        EXPECT_EQ(host.command(w.command)->reachedSimulator, 0);
    }
    // The approach monitor and the touchdown indicator opened by hand.
    host.commandOnce("Glideward/ApproachMonitorWindow");
    // Opening by command marks these two windows as opened by hand.
    EXPECT_TRUE(HUDWindow::Instance()->openedByHand);
    host.commandOnce("Glideward/TouchdownIndicatorWindow");
    EXPECT_TRUE(TouchdownIndicatorWindow::Instance()->openedByHand);
}

// The plug-in is started but never enabled here; the handlers still consume each command.
TEST_F(ShellTest, WindowCommandsWhileDisabledDoNothingAndAreConsumed) {
    for (const WindowCommand& w : kWindowCommands) {
        host.commandOnce(w.command);
        EXPECT_FALSE(w.visible()) << w.command;
        EXPECT_EQ(host.command(w.command)->reachedSimulator, 0);
    }
}

// The report and live windows open at the place saved in the settings, else
// at their default box on the default screen of 1920 x 1080.
TEST_F(ShellTest, TheReportAndLiveWindowsOpenAtTheirSavedPlaceOrTheirDefaultBox) {
    struct Case {
        const char* command;
        // A pointer to the saved-position member of GeneralConfig, so one loop can set each
        // window's own field.
        std::optional<WndRect> GeneralConfig::*saved;
        WndRect (*geometry)();
        WndRect defaultBox;
    };
    // The boxes read as left, top, right, bottom, with y growing upwards: the short report spans
    // 785 to 1135, 350 wide and centred on 960, and its top of 980 is 1080 minus 100 and its
    // bottom 780, giving 200 high.
    const Case cases[] = {
        // 350 x 200, centred, 100 below the top.
        {"Glideward/Report", &GeneralConfig::shortReportPos,
         [] { return ReportWindow::Instance()->GetCurrentWindowGeometry(); }, {785, 980, 1135, 780}},
        // 350 x 800 near the top right corner.
        {"Glideward/DetailedReport", &GeneralConfig::detailedReportPos,
         [] { return DetailedReportWindow::Instance()->GetCurrentWindowGeometry(); }, {1520, 980, 1870, 180}},
        // 260 x 10, centred, 50 below the top.
        {"Glideward/ApproachMonitorWindow", &GeneralConfig::approachMonitorPos,
         [] { return HUDWindow::Instance()->GetCurrentWindowGeometry(); }, {830, 1030, 1090, 1020}},
        // 250 x 10, centred, 100 below the top.
        {"Glideward/TouchdownIndicatorWindow", &GeneralConfig::touchdownIndicatorPos,
         [] { return TouchdownIndicatorWindow::Instance()->GetCurrentWindowGeometry(); }, {835, 980, 1085, 970}},
    };
    ASSERT_TRUE(plugin.enable());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        host.commandOnce(c.command);
        EXPECT_EQ(c.geometry(), c.defaultBox);
        // The window is closed before the saved place is set, so the next open reads it.
        host.commandOnce(c.command);  // closed again
        // A 350 x 200 box near the left edge, the same for every window.
        GeneralConfig::Instance()->*c.saved = WndRect{10, 500, 360, 300};
        host.commandOnce(c.command);
        EXPECT_EQ(c.geometry(), (WndRect{10, 500, 360, 300}));
        // Closes the window again, so it is not left open after its case.
        host.commandOnce(c.command);
    }
}

// The host calls the main loops with the main object, first 4 s after enabling;
// by then the simulator has run more than a second, so the every-frame loop
// runs in every frame from then on.
TEST_F(ShellTest, TheHostCallsTheMainLoopsFromFourSecondsOn) {
    ASSERT_TRUE(plugin.enable());
    host.runFor(5.0);
    // Returns the last loop registered with that callback, or nothing if there is none.
    const auto loopOf = [&](XPLMFlightLoop_f callback) {
        std::optional<simhost::FlightLoopView> found;
        for (const simhost::FlightLoopView& loop : host.flightLoops())
            if (loop.callback == callback) found = loop;
        return found;
    };
    const auto everyFrame = loopOf(&Glideward::everyFrameCallback);
    const auto everySecond = loopOf(&Glideward::everySecondCallback);
    ASSERT_TRUE(everyFrame && everySecond);
    for (const auto& loop : {*everyFrame, *everySecond}) {
        EXPECT_EQ(loop.refcon, environment.get());
        EXPECT_TRUE(loop.live);
        // Both loops are registered at 0 s, at the enable, and first called at 4 s.
        EXPECT_EQ(loop.registeredAt, 0.0);
        ASSERT_TRUE(loop.firstCallAt.has_value());
        EXPECT_NEAR(*loop.firstCallAt, 4.0, 1e-9);
    }
    // 4.00 s to 5.00 s inclusive in 0.02 s steps is 50 intervals, so 51 calls.
    EXPECT_EQ(everyFrame->calls, 51);  // 4.00 s to 5.00 s, every 0.02 s frame
    EXPECT_EQ(everySecond->calls, 2);  // 4 s and 5 s
}

// Before the loop's first call the simulator's running time can still be
// below one second only in a direct call.
TEST_F(ShellTest, TheEveryFrameLoopRunsEverySecondUntilTheSimulatorHasRunOneSecond) {
    ASSERT_TRUE(plugin.enable());
    ASSERT_TRUE(environment);
    // Before the simulator has run one second, the every-frame loop returns 1.0, asking for its
    // next call a second later; after that it returns -1.0, every frame.
    EXPECT_EQ(Glideward::everyFrameCallback(0, 0, 0, environment.get()), 1.0f);
    host.runFor(1.0);
    EXPECT_EQ(Glideward::everyFrameCallback(0, 0, 0, environment.get()), -1.0f);
    EXPECT_EQ(Glideward::everySecondCallback(0, 0, 0, environment.get()), 1.0f);
}

// The profile writer runs from the enable on, and a disable returns only
// once every profile save asked before it is on the disk.
TEST_F(ShellTest, ADisableWritesTheProfileSavesStillOnTheirWay) {
    gwtest::ScopedProfileWrites writes;
    // While the gate is closed, the profile writer cannot finish a write.
    writes.gate.close();
    ASSERT_TRUE(plugin.enable());
    const std::string file = simRoot + "/B738_by_Zibo.gwcfg";
    // Two saves to the same file; the later text is the one that must end up on the disk.
    gw::profileSaves().save(file, "first");
    gw::profileSaves().save(file, "second");
    ASSERT_TRUE(writes.gate.waitForWrites(1));
    // The write runs on the writer thread, not on the test's thread.
    EXPECT_NE(writes.gate.writes()[0].thread, std::this_thread::get_id());
    // The gate opens 50 ms later, while disable is waiting; a disable that did not wait would
    // return before "second" was written.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writes.gate.open();
    });
    plugin.disable();
    opener.join();
    EXPECT_EQ(readFile(file), "second");
    // Nothing is left queued for the file once disable returns.
    EXPECT_EQ(gw::profileSaves().textOnItsWay(file), std::nullopt);
}

TEST_F(ShellTest, AProfileChangedInPlaceReachesTheMenuWithinASecond) {
    // The aircraft is set before the enable, so the first every-second call, at 4 s, finds the
    // change.
    host.setText("sim/aircraft/view/acf_ICAO", "B738");
    host.setText("sim/aircraft/view/acf_author", "Laminar Research");
    ASSERT_TRUE(plugin.enable());
    host.runFor(4.5);
    ASSERT_TRUE(host.logContains("Aircraft change detected:_by_->B738_by_Laminar Research;"));
    host.clearLog();

    // Selecting a check height is no profile change.
    host.commandOnce("Glideward/checkHeights/1");
    host.runFor(1.0);
    EXPECT_FALSE(host.logContains("AircraftConfig changes detected"));

    setCheckHeights(2);
    // The next every-second call compares the profile with the one it remembers and posts the menu
    // update.
    host.runFor(1.0);
    EXPECT_TRUE(host.logContains("AircraftConfig changes detected. Updating menu."));
    EXPECT_TRUE(host.logContains("Update menu message received"));
    EXPECT_EQ(checkHeightItems().size(), 4u);
    host.clearLog();
    // The remembered profile now matches, so later calls report no further change.
    host.runFor(2.0);
    EXPECT_FALSE(host.logContains("AircraftConfig changes detected"));
}

}  // namespace
