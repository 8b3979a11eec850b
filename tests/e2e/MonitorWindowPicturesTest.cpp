// Pictures of the real plug-in's live windows taken through the headless
// simulator, as a scenario flight takes them: both windows are titled
// "Glideward: HUD" and are told apart by the order the plug-in builds them in
// (the approach monitor first). The pictures stay in the build tree.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PluginTestSupport.h"
#include "tools/fly/WindowPictures.h"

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

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A flight pictures the approach monitor in the first frame that draws it at
// the height its lines gave it: a window open for a moment (the stable line
// shows for a moment) leaves its picture, and the picture is the window as
// it shows when it has been open for a second.
TEST_F(MonitorWindowPictures, AFlightPicturesTheMonitorInTheFirstFrameThatDrawsItWhole) {
    // Without the splash screen, which would show through the window.
    const std::filesystem::path preferences = std::filesystem::path(simRoot) / "Output/preferences/Glideward";
    std::filesystem::create_directories(preferences);
    std::ofstream(preferences / "general.cfg") << R"({"show_splashScreen": false})";
    loadEnabled();
    host.runFor(1.0);
    const std::filesystem::path folder = std::filesystem::path(GW_PICTURES_DIR) / "flight";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    fly::WindowPictures pictures(folder.string());
    scenario::State onFinal;
    onFinal.segment = scenario::Segment::Approach;
    const auto fly = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            host.runFrames(1);
            pictures.afterFrame(host, onFinal);
        }
    };
    // Open for three frames, a twentieth of a second.
    host.commandOnce("Glideward/ApproachMonitorWindow");
    fly(3);
    host.commandOnce("Glideward/ApproachMonitorWindow");
    fly(3);
    const std::filesystem::path picture = folder / fly::kApproachMonitorPicture;
    ASSERT_EQ(pictures.written(), std::vector<std::string>{picture.string()});
    EXPECT_EQ(pictures.failures(), std::vector<std::string>{});

    host.commandOnce("Glideward/ApproachMonitorWindow");
    host.runFor(1.0);
    host.drawWindows();
    const std::vector<simhost::WindowView> windows = host.windows();
    const auto monitor = std::find_if(windows.begin(), windows.end(),
                                      [](const simhost::WindowView& w) { return w.title == "Glideward: HUD"; });
    ASSERT_NE(monitor, windows.end());
    ASSERT_TRUE(monitor->visible);
    const std::filesystem::path settled = folder / "open-for-a-second.png";
    ASSERT_TRUE(host.writeWindowPng(monitor->id, settled.string()));
    EXPECT_TRUE(bytesOf(picture) == bytesOf(settled)) << "the picture differs from the window open for a second";
}

}  // namespace
