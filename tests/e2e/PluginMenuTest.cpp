// The real plug-in's menu and commands in the headless host: every item
// clicked and every command run through all its phases, enabled and disabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginTestSupport.h"

namespace {

const std::vector<std::string> kCommands = {
    "Glideward/Settings",
    "Glideward/Report",
    "Glideward/DetailedReport",
    "Glideward/Debug",
    "Glideward/ApproachMonitorWindow",
    "Glideward/TouchdownIndicatorWindow",
    "Glideward/checkHeights/auto",
    "Glideward/checkHeights/1",
    "Glideward/checkHeights/2",
    "Glideward/checkHeights/3",
    "Glideward/checkHeights/4",
    "Glideward/checkHeights/5",
};

class PluginMenu : public PluginTest {
protected:
    // Every clickable item below a menu, by path.
    static void collect(const simhost::MenuView& menu, std::vector<std::string> path,
                        std::vector<std::vector<std::string>>& out) {
        for (const auto& item : menu.items) {
            if (item.separator) continue;
            std::vector<std::string> itemPath = path;
            itemPath.push_back(item.name);
            if (item.submenu)
                collect(*item.submenu, itemPath, out);
            else
                out.push_back(itemPath);
        }
    }

    std::vector<std::vector<std::string>> allItems() const {
        std::vector<std::vector<std::string>> items;
        const auto menu = host.menu({"Plugins", "Glideward"});
        EXPECT_TRUE(menu.has_value());
        if (menu) collect(*menu, {"Plugins", "Glideward"}, items);
        return items;
    }

    std::vector<std::string> checkMarks() const {
        std::vector<std::string> marks;
        const auto menu = host.menu({"Plugins", "Glideward", "Active check height"});
        if (!menu) return marks;
        for (const auto& item : menu->items)
            if (item.check == xplm_Menu_Checked) marks.push_back(item.name);
        return marks;
    }

    void runEveryPhaseOfEveryCommand() {
        for (const std::string& name : kCommands) {
            SCOPED_TRACE(name);
            host.commandBegin(name);
            host.runFrames(3);
            host.commandEnd(name);
            host.commandOnce(name);
            const auto command = host.command(name);
            ASSERT_TRUE(command.has_value());
            EXPECT_EQ(command->reachedSimulator, 0) << "every phase is consumed";
        }
    }
};

TEST_F(PluginMenu, EveryItemCanBeClickedWhileEnabledAndDisabled) {
    simhost::Plugin plugin = loadStarted();
    const auto items = allItems();
    ASSERT_EQ(items.size(), 8u);  // AUTO, the default check height and the six window items
    for (const auto& path : items) EXPECT_TRUE(host.clickMenuItem(path)) << path.back();
    ASSERT_TRUE(plugin.enable());
    for (const auto& path : items) EXPECT_TRUE(host.clickMenuItem(path)) << path.back();
    for (const auto& path : items) EXPECT_TRUE(host.clickMenuItem(path)) << path.back();
    host.runFor(5.0);
    plugin.disable();
    for (const auto& path : items) EXPECT_TRUE(host.clickMenuItem(path)) << path.back();
    // The bare simulator folder has no navigation files, which the navigation
    // database reports while it tries to load them; that is not the menu's concern.
    EXPECT_EQ(count("[ERROR]") - count("[ERROR] Could not open") - count("[ERROR] Coult not find"), 0);
}

TEST_F(PluginMenu, EveryCommandRunsThroughItsPhasesEnabledAndDisabled) {
    simhost::Plugin plugin = loadStarted();
    runEveryPhaseOfEveryCommand();
    ASSERT_TRUE(plugin.enable());
    runEveryPhaseOfEveryCommand();
    plugin.disable();
    runEveryPhaseOfEveryCommand();
    // The preselects beyond the one check height of the default profile are refused.
    EXPECT_GT(count("[ERROR] Could not preselect check height. Index (1) out of bounds"), 0);
}

TEST_F(PluginMenu, TheCheckMarksFollowTheChosenCheckHeight) {
    loadEnabled();
    EXPECT_EQ(checkMarks(), std::vector<std::string>{"AUTO"});
    ASSERT_TRUE(host.clickMenuItem({"Plugins", "Glideward", "Active check height", "Default (1000 ft)"}));
    EXPECT_EQ(checkMarks(), std::vector<std::string>{"Default (1000 ft)"});
    host.commandOnce("Glideward/checkHeights/auto");
    EXPECT_EQ(checkMarks(), std::vector<std::string>{"AUTO"});
    host.commandOnce("Glideward/checkHeights/1");
    host.commandOnce("Glideward/checkHeights/2");  // no second check height: back to AUTO
    EXPECT_EQ(checkMarks(), std::vector<std::string>{"AUTO"});
}

TEST_F(PluginMenu, TheSubmenuIsRebuiltAfterAnAircraftChange) {
    host.setText("sim/aircraft/view/acf_ICAO", "A320");
    host.setText("sim/aircraft/view/acf_author", "Author");
    loadEnabled();
    host.commandOnce("Glideward/checkHeights/1");
    EXPECT_EQ(checkMarks(), std::vector<std::string>{"Default (1000 ft)"});
    // The new aircraft's profile starts without a manual choice.
    host.runFor(4.1);
    EXPECT_TRUE(inOrder({"Aircraft change detected", "Update menu message received"}));
    EXPECT_EQ(checkMarks(), std::vector<std::string>{"AUTO"});
}

}  // namespace
