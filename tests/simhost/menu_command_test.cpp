// Menus and commands: a plug-in's menu clicked from a test, command handlers
// before and after the simulator, phases, and the menu calls' bookkeeping.
#include <gmock/gmock.h>

#include "HostTest.h"
#include "XPLMMenus.h"
#include "XPLMUtilities.h"

namespace {

using ::testing::ElementsAre;

using MenuCommandTest = HostTest;

// Clicking Ping calls the probe's handler, which logs it and checks the item. Clicking Toggle runs
// the command's begin and end phases, which the probe's before-handler consumes, so the simulator
// is reached 0 times. Clicks on a missing item, a submenu holder or an unknown menu return false.
// After stop the menu and the handlers are gone but the command remains.
TEST_F(MenuCommandTest, APluginsMenuCanBeInspectedAndClicked) {
    simhost::Plugin probe = loadStartedProbe(PROBE_A);
    const simhost::MenuView plugins = host.pluginsMenu();
    ASSERT_EQ(plugins.items.size(), 1u);
    EXPECT_EQ(plugins.items[0].name, "Probe A");
    ASSERT_TRUE(plugins.items[0].submenu);

    const auto menu = host.menu({"Plugins", "Probe A"});
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->owner, probe.id());
    EXPECT_TRUE(menu->hasHandler);
    ASSERT_EQ(menu->items.size(), 3u);
    EXPECT_EQ(menu->items[0].name, "Ping");
    EXPECT_TRUE(menu->items[1].separator);
    EXPECT_EQ(menu->items[2].name, "Toggle");
    EXPECT_EQ(menu->items[2].command, "probe/a/toggle");

    // An ordinary item calls the menu handler with the menu and item references.
    ASSERT_TRUE(host.clickMenuItem({"Plugins", "Probe A", "Ping"}));
    EXPECT_THAT(linesStartingWith("[probe a] menu"), ElementsAre("[probe a] menu probe menu ping"));
    EXPECT_EQ(host.menu({"Plugins", "Probe A"})->items[0].check, xplm_Menu_Checked);

    // A command item runs its command: begin and end, consumed by the plug-in.
    ASSERT_TRUE(host.clickMenuItem({"Plugins", "Probe A", "Toggle"}));
    EXPECT_EQ(host.get("probe/a/command_phases"), 2);
    EXPECT_EQ(host.menu({"Plugins", "Probe A"})->items[2].check, xplm_Menu_Checked);
    const auto command = host.command("probe/a/toggle");
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->description, "Probe: toggle");
    EXPECT_EQ(command->reachedSimulator, 0);
    ASSERT_EQ(command->handlers.size(), 1u);
    EXPECT_EQ(command->handlers[0].owner, probe.id());
    EXPECT_TRUE(command->handlers[0].before);

    EXPECT_FALSE(host.clickMenuItem({"Plugins", "Probe A", "Nothing"}));
    EXPECT_FALSE(host.clickMenuItem({"Plugins", "Probe A"}));  // a submenu holder
    EXPECT_FALSE(host.clickMenuItem({"Nowhere", "Ping"}));

    probe.stop();
    EXPECT_FALSE(host.menu({"Plugins", "Probe A"}).has_value());
    EXPECT_TRUE(host.pluginsMenu().items.empty());
    EXPECT_TRUE(host.command("probe/a/toggle")->handlers.empty());
}

// One handler call: who was called and in which phase.
struct Recorded {
    std::string who;
    XPLMCommandPhase phase;
};
// Shared by the handlers and cleared in CommandTest::SetUp, so each test starts with an empty log.
std::vector<Recorded> calls;

// result 1 lets the phase go on to later handlers and the simulator; 0 consumes it.
struct Handler {
    const char* who;
    int result;
};

int recordingHandler(XPLMCommandRef, XPLMCommandPhase phase, void* refcon) {
    const auto* handler = static_cast<const Handler*>(refcon);
    calls.push_back({handler->who, phase});
    return handler->result;
}

// Joins name and phase number, with 0 for begin, 1 for continue and 2 for end, e.g. "before0".
std::vector<std::string> callLog() {
    std::vector<std::string> log;
    for (const auto& c : calls) log.push_back(c.who + std::to_string(c.phase));
    return log;
}

// The in-process plug-in owns the handlers and menus the tests register, and every test starts
// with the same fresh "test/command".
class CommandTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host.addInProcessPlugin({"/test.xpl", "Test", "test.commands", "", {}});
        calls.clear();
        command = XPLMCreateCommand("test/command", "A test command");
    }
    XPLMCommandRef command = nullptr;
};

// The last argument picks the list: 1 runs before the simulator, 0 after, so the order is before,
// simulator, after for each phase. Once the consumer, added to the before list behind "before",
// returns 0, neither the simulator nor "after" sees the phase. reachedSimulator stays at 2 from
// the first run. Unregistering with the wrong list finds nothing, so two handlers remain.
TEST_F(CommandTest, HandlersRunBeforeAndAfterTheSimulatorUnlessOneConsumesThePhase) {
    const Handler before{"before", 1}, after{"after", 1};
    XPLMRegisterCommandHandler(command, recordingHandler, 0, const_cast<Handler*>(&after));
    XPLMRegisterCommandHandler(command, recordingHandler, 1, const_cast<Handler*>(&before));
    XPLMCommandOnce(command);
    EXPECT_THAT(callLog(), ElementsAre("before0", "after0", "before2", "after2"));
    EXPECT_EQ(host.command("test/command")->reachedSimulator, 2);

    const Handler consumer{"consumer", 0};
    XPLMRegisterCommandHandler(command, recordingHandler, 1, const_cast<Handler*>(&consumer));
    calls.clear();
    host.commandOnce("test/command");
    EXPECT_THAT(callLog(), ElementsAre("before0", "consumer0", "before2", "consumer2"));
    EXPECT_EQ(host.command("test/command")->reachedSimulator, 2);

    XPLMUnregisterCommandHandler(command, recordingHandler, 1, const_cast<Handler*>(&consumer));
    XPLMUnregisterCommandHandler(command, recordingHandler, 0, const_cast<Handler*>(&before));  // wrong list
    EXPECT_EQ(host.command("test/command")->handlers.size(), 2u);
}

// Begin comes at commandBegin, then one continue per frame while held, and end at commandEnd. A
// second end, after the command is released, adds nothing, and no continue follows the end.
TEST_F(CommandTest, AHeldCommandGetsAContinuePhaseEveryFrame) {
    const Handler handler{"h", 0};
    XPLMRegisterCommandHandler(command, recordingHandler, 1, const_cast<Handler*>(&handler));
    host.commandBegin("test/command");
    host.runFrames(3);
    host.commandEnd("test/command");
    host.runFrames(2);
    host.commandEnd("test/command");  // not held: ignored
    EXPECT_THAT(callLog(), ElementsAre("h0", "h1", "h1", "h1", "h2"));
}

// Removes itself while running and returns 1, so the phase still goes on to the next handler.
int unregisterSelf(XPLMCommandRef ref, XPLMCommandPhase phase, void* refcon) {
    calls.push_back({"self", phase});
    XPLMUnregisterCommandHandler(ref, unregisterSelf, 1, refcon);
    return 1;
}

// The self-removing handler sees only the begin phase, while the after handler sees both begin and
// end.
TEST_F(CommandTest, AHandlerCanUnregisterItselfWhileTheCommandRuns) {
    const Handler after{"after", 1};
    XPLMRegisterCommandHandler(command, unregisterSelf, 1, nullptr);
    XPLMRegisterCommandHandler(command, recordingHandler, 0, const_cast<Handler*>(&after));
    XPLMCommandOnce(command);
    EXPECT_THAT(callLog(), ElementsAre("self0", "after0", "after2"));
}

// A repeated create returns the existing ref and keeps its first description; an unknown name
// throws out_of_range from commandOnce, and a null ref is ignored.
TEST_F(CommandTest, CreatingAnExistingCommandReturnsIt) {
    EXPECT_EQ(XPLMCreateCommand("test/command", "other text"), command);
    EXPECT_EQ(XPLMFindCommand("test/command"), command);
    EXPECT_EQ(XPLMFindCommand("test/none"), nullptr);
    EXPECT_EQ(host.command("test/command")->description, "A test command");
    EXPECT_THROW(host.commandOnce("test/none"), std::out_of_range);
    XPLMCommandOnce(nullptr);  // ignored
}

// Menu and item refs are passed as C strings in these tests, so they are recorded as text.
std::vector<std::pair<std::string, std::string>> menuClicks;

void recordMenuClick(void* menuRef, void* itemRef) {
    menuClicks.emplace_back(static_cast<const char*>(menuRef), static_cast<const char*>(itemRef));
}

// Indices count separators: One 0, separator 1, Run 2, Sub 3. A submenu needs an existing
// non-separator item, so index 9 and index 1 both give null. An out-of-range index reports
// NoCheck. A disabled item cannot be clicked. Removing item 0 moves Run to 1 and Sub, with its
// submenu, to 2. The two menus counted are top and sub; destroying top also removes sub, and
// appending to it afterward returns -1.
TEST_F(CommandTest, MenuItemsKeepTheirIndexCheckEnableAndNameBookkeeping) {
    menuClicks.clear();
    XPLMMenuID top = XPLMCreateMenu("Tools", nullptr, 0, recordMenuClick, const_cast<char*>("tools"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(XPLMAppendMenuItem(top, "One", const_cast<char*>("one"), 0), 0);
    XPLMAppendMenuSeparator(top);
    EXPECT_EQ(XPLMAppendMenuItemWithCommand(top, "Run", command), 2);
    EXPECT_EQ(XPLMAppendMenuItem(top, "Sub", nullptr, 0), 3);
    XPLMMenuID sub = XPLMCreateMenu("Sub", top, 3, recordMenuClick, const_cast<char*>("sub"));
    EXPECT_EQ(XPLMAppendMenuItem(sub, "Deep", const_cast<char*>("deep"), 0), 0);
    EXPECT_EQ(XPLMCreateMenu("Bad", top, 9, nullptr, nullptr), nullptr);
    EXPECT_EQ(XPLMCreateMenu("Bad", top, 1, nullptr, nullptr), nullptr);  // a separator

    XPLMSetMenuItemName(top, 0, "First", 0);
    XPLMCheckMenuItem(top, 0, xplm_Menu_Unchecked);
    XPLMMenuCheck check = xplm_Menu_Checked;
    XPLMCheckMenuItemState(top, 0, &check);
    EXPECT_EQ(check, xplm_Menu_Unchecked);
    XPLMCheckMenuItemState(top, 7, &check);
    EXPECT_EQ(check, xplm_Menu_NoCheck);

    EXPECT_TRUE(host.clickMenuItem({"Tools", "First"}));
    EXPECT_TRUE(host.clickMenuItem({"Tools", "Sub", "Deep"}));
    EXPECT_THAT(menuClicks, ElementsAre(std::make_pair(std::string("tools"), std::string("one")),
                                        std::make_pair(std::string("sub"), std::string("deep"))));
    XPLMEnableMenuItem(top, 0, 0);
    EXPECT_FALSE(host.clickMenuItem({"Tools", "First"}));
    EXPECT_FALSE(host.menu({"Tools"})->items[0].enabled);

    XPLMRemoveMenuItem(top, 0);  // later items move up
    const auto tools = host.menu({"Tools"});
    ASSERT_EQ(tools->items.size(), 3u);
    EXPECT_EQ(tools->items[1].name, "Run");
    EXPECT_EQ(tools->items[2].submenu->items[0].name, "Deep");

    EXPECT_EQ(host.plugins()[0].registrations().menus, 2);
    XPLMDestroyMenu(top);  // with its submenu
    EXPECT_FALSE(host.menu({"Tools"}).has_value());
    EXPECT_EQ(host.plugins()[0].registrations().menus, 0);
    EXPECT_EQ(XPLMAppendMenuItem(top, "Late", nullptr, 0), -1);
}

// Clearing the items leaves the submenu alive but detached, so it still accepts items and can be
// destroyed on its own, leaving one menu. Destroying the Plugins menu is ignored.
TEST_F(CommandTest, ClearingAMenuDetachesItsSubmenus) {
    XPLMMenuID top = XPLMCreateMenu("Tools", nullptr, 0, nullptr, nullptr);
    XPLMAppendMenuItem(top, "Sub", nullptr, 0);
    XPLMMenuID sub = XPLMCreateMenu("Sub", top, 0, nullptr, nullptr);
    XPLMClearAllMenuItems(top);
    EXPECT_TRUE(host.menu({"Tools"})->items.empty());
    EXPECT_EQ(XPLMAppendMenuItem(sub, "Still there", nullptr, 0), 0);
    XPLMDestroyMenu(sub);
    EXPECT_EQ(host.plugins()[0].registrations().menus, 1);
    EXPECT_NE(XPLMFindPluginsMenu(), nullptr);
    EXPECT_NE(XPLMFindAircraftMenu(), XPLMFindPluginsMenu());
    XPLMDestroyMenu(XPLMFindPluginsMenu());  // the simulator's menus cannot be destroyed
    EXPECT_EQ(host.pluginsMenu().name, "Plugins");
}

}  // namespace
