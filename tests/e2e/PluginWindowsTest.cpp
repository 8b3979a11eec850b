// The real plug-in's windows in the headless simulator: built hidden at
// enable, drawn every frame while visible, destroyed at stop while the
// simulator still runs, and drawing with the built-in font when the
// simulator's text font is missing.
#include <filesystem>

#include "PluginTestSupport.h"

namespace {

using PluginWindows = PluginTest;

// Returns the titles in the host's window order; with visibleOnly set, hidden windows are skipped,
// so one list can be checked for everything built and another for what is shown.
std::vector<std::string> titles(const std::vector<simhost::WindowView>& windows, bool visibleOnly) {
    std::vector<std::string> result;
    for (const simhost::WindowView& w : windows)
        if (!visibleOnly || w.visible) result.push_back(w.title);
    return result;
}

TEST_F(PluginWindows, EnableBuildsTheWindowsHiddenAndShowsTheWelcomeAtFirstUse) {
    loadEnabled();
    EXPECT_EQ(titles(host.windows(), false),
              (std::vector<std::string>{"Glideward: Debug", "Glideward: Detailed report", "Glideward: Report",
                                        "Glideward: HUD", "Glideward: HUD", "Welcome to Glideward"}));
    // At enable only the welcome is visible; the other five, two sharing a title, are built
    // hidden.
    EXPECT_EQ(titles(host.windows(), true), (std::vector<std::string>{"Welcome to Glideward"}));
    // Two simulated seconds later the splash is shown as well.
    host.runFor(2.0);
    EXPECT_EQ(titles(host.windows(), true),
              (std::vector<std::string>{"Welcome to Glideward", "Glidewrd: SPLASH"}));
    // Drawing the visible windows must raise no fault, which TearDown checks.
    host.drawWindows();
}

TEST_F(PluginWindows, StopDestroysEveryWindowAndItsLoopsBeforeTheLibraryGoes) {
    simhost::Plugin plugin = loadEnabled();
    host.runFor(5.0);
    plugin.disable();
    // A disable leaves all six windows registered; only stop destroys them.
    EXPECT_EQ(plugin.registrations().windows, 6) << "the process-wide windows outlive a disable";
    plugin.stop();
    // Read after stop but before unload, so windows and flight loops must be gone while the
    // library is still loaded.
    const simhost::Registrations left = plugin.registrations();
    EXPECT_EQ(left.windows, 0) << left.describe();
    EXPECT_EQ(left.flightLoops, 0) << left.describe();
    EXPECT_TRUE(plugin.unload().empty());
}

TEST_F(PluginWindows, AStopWhileAWindowHoldsTheKeyboardGivesItBack) {
    simhost::Plugin plugin = loadEnabled();
    const std::vector<simhost::WindowView> windows = host.windows();
    XPLMWindowID welcome = nullptr;
    for (const simhost::WindowView& w : windows)
        if (w.title == "Welcome to Glideward") welcome = w.id;
    ASSERT_NE(welcome, nullptr);
    // The welcome window holds the keyboard at stop; a later key press must find no window to take
    // it.
    XPLMTakeKeyboardFocus(welcome);
    plugin.stop();
    EXPECT_FALSE(host.keyPress('a', xplm_DownFlag, 'A')) << "no window holds the keyboard";
}

TEST_F(PluginWindows, WithoutTheTextFontTheWindowsDrawWithTheBuiltInFontAndTheLineComesOncePerStart) {
    // Deleting the font from the temporary simulator folder makes the windows use the built-in
    // font.
    std::filesystem::remove(simRoot + "/Resources/fonts/DejaVuSans.ttf");
    simhost::Plugin plugin = loadEnabled();
    const std::string line = "[FATAL] Could not load GUI font ./Resources/fonts/DejaVuSans.ttf";
    EXPECT_EQ(count(line), 1);
    host.runFor(5.0);
    host.drawWindows();
    plugin.disable();
    ASSERT_TRUE(plugin.enable());
    EXPECT_EQ(count(line), 1) << "a re-enable keeps the atlas";
    EXPECT_TRUE(plugin.unload().empty());
    // The log is not cleared, so the second start's line brings the count to 2.
    loadEnabled();
    EXPECT_EQ(count(line), 2) << "a new start builds a new atlas";
}

}  // namespace
