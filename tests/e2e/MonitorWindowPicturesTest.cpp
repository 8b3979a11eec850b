// Pictures of the real plug-in's live windows taken through the headless
// simulator, as a scenario flight takes them: both windows are titled
// "Glideward: HUD" and are told apart by the order the plug-in builds them in
// (the approach monitor first). The pictures stay in the build tree.
#include <filesystem>

#include "PluginTestSupport.h"

namespace {

using MonitorWindowPictures = PluginTest;

// Pixels of the window's rectangle that are the headings' grey.
int greyPixels(const simhost::Host& host, const simhost::WindowView& w) {
    int grey = 0;
    for (int x = w.left; x < w.right; ++x)
        for (int y = w.bottom; y < w.top; ++y) {
            const simhost::Pixel p = host.pixel(x, y);
            grey += std::abs(p.r - 153) < 25 && std::abs(p.g - 153) < 25 && std::abs(p.b - 153) < 25;
        }
    return grey;
}

TEST_F(MonitorWindowPictures, BothWindowsOpenedByTheirCommandsAreDrawnAndPictured) {
    loadEnabled();
    host.runFor(1.0);
    host.commandOnce("Glideward/ApproachMonitorWindow");
    host.commandOnce("Glideward/TouchdownIndicatorWindow");
    host.runFrames(2);  // each window's first frame fits its height
    host.drawWindows();

    std::vector<simhost::WindowView> live;
    for (const simhost::WindowView& w : host.windows())
        if (w.title == "Glideward: HUD") live.push_back(w);
    ASSERT_EQ(live.size(), 2u);
    const std::filesystem::path folder = GW_PICTURES_DIR;
    std::filesystem::create_directories(folder);
    const char* const names[] = {"plugin-approach-monitor.png", "plugin-touchdown-indicator.png"};
    const int widths[] = {260, 250};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(live[i].visible);
        EXPECT_EQ(live[i].right - live[i].left, widths[i]);
        const std::filesystem::path picture = folder / names[i];
        std::filesystem::remove(picture);
        ASSERT_TRUE(host.writeWindowPng(live[i].id, picture.string()));
        EXPECT_GT(std::filesystem::file_size(picture), 100u);
        EXPECT_GT(greyPixels(host, live[i]), 20) << "the heading is drawn";
    }
}

}  // namespace
