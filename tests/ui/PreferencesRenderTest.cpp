// The settings window's three views drawn offscreen and kept in the build tree
// (tests/ui/renders/) for a person to look at: the general tab, the aircraft
// tab with check heights and a requirement list, and the requirement editor.
#include "PreferencesTestSupport.h"

namespace {

class Renders : public PreferencesTest {
protected:
    // Draws the window and keeps its picture; true when it shows text on its background.
    bool keep(const std::string& name) {
        host.moveMouse(view().left + 2, view().bottom + 2);
        host.runFrames(2);
        host.drawWindows();
        fs::create_directories(GW_RENDER_DIR);
        const std::string file = std::string(GW_RENDER_DIR) + "/" + name + ".png";
        if (!host.writeWindowPng(window->GetWindowId(), file)) return false;
        int bright = 0;
        const simhost::WindowView v = view();
        for (int x = v.left; x < v.right; x += 2)
            for (int y = v.bottom; y < v.top; y += 2) bright += host.pixel(x, y).r > 150;
        return bright > 200 && fs::file_size(file) > 1000;
    }
};

TEST_F(Renders, TheThreeViewsOfTheSettingsWindow) {
    writeSettings({{"report", {{"show_mode", 2}, {"short", {{"enabeld", true}}}, {"hide_time", 60}}}});
    nlohmann::json speed = {{"name", "Speed"}, {"type", 1}, {"primaryCondition", "$sim/flightmodel/position/indicated_airspeed < 160"},
                            {"beginConditionMarker", "#CH"}, {"endConditionMarker", "#TD-3000ms"},
                            {"description", "Not faster than 160 kn from the check height on."}};
    nlohmann::json gear = {{"name", "Gear down"}, {"type", 2}, {"primaryCondition", "1"},
                           {"beginConditionMarker", "$sim/flightmodel/position/y_agl < 1500"},
                           {"endConditionMarker", "#TD_FIRST"}, {"secondaryCondition", "$sim/time/is_in_replay == 0"},
                           {"secondaryConditionMarker", "#CH"}, {"tolerance", 2000}};
    nlohmann::json info = speed;
    info["name"] = "Autopilot";
    info["type"] = 0;
    writeProfile({{"checkHeights", {{{"name", "Default"}, {"height", 1000}, {"primaryCondition", "1"}, {"description", "Default"}},
                                    {{"name", "Visual"}, {"height", 500}, {"primaryCondition", "1"}, {"description", ""}}}},
                  {"requirementGroups", {{{"requirements", {speed}}}, {{"name", "Configuration"}, {"requirements", {gear, info}}}}}});
    open();
    selectTab("General");
    click("Virtual airline");
    click("Other");
    EXPECT_TRUE(keep("settings-general"));
    selectTab("Aircraft");
    click("Speed##single");
    EXPECT_TRUE(keep("settings-aircraft"));
    click("Configuration##group");
    click("Gear down##member");
    click("Edit###requirement");
    EXPECT_TRUE(keep("settings-requirement-editor"));
}

}  // namespace
