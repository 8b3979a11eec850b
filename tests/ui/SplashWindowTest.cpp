// The splash window hosted by the headless simulator, on the host's clock:
// how long it shows, the countdown and its close button, the marquee, the
// blinking update notice with its download button, and its placement.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "InterfaceCapture.h"
#include "LogWatch.h"
#include "WindowTestSupport.h"
#include "core/Clock.h"
#include "core/GeneralConfig.h"
#include "online/OnlineInfo.h"
#include "ui/SplashWindow.h"

namespace {

const std::string kCloseIcon = "\xEF\x81\x97";  // U+F057

// Thresholds for the update notice's orange: strong red, little green or blue; counted with
// countPixels below.
bool updateNoticeOrange(const simhost::Pixel& p) { return p.r > 180 && p.g < 120 && p.b < 60; }
// The colour an up-to-date version is drawn in.
bool green(const simhost::Pixel& p) { return p.g > 180 && p.r < 120 && p.b < 120; }

class SplashWindowTest : public CapturedWindowTest<SplashWindow> {
protected:
    void SetUp() override {
        CapturedWindowTest::SetUp();
        // CenteredOrVR is the mode whose placement the last test checks, both on the screen and in
        // VR.
        window = std::make_unique<Captured<SplashWindow>>(WndMode::CenteredOrVR);
    }
    // An empty optional leaves no published version at all.
    static void publishVersion(std::optional<semver::version> version) { OnlineInfo::Instance()->version = version; }
    // Whole seconds of the host's UTC clock; the division truncates, e.g. 12 345 678 µs gives
    // second 12.
    long long utcSecond() const { return host.utcMicroseconds() / 1000000; }
    // Runs frames until the next UTC second begins.
    void untilNextSecond() {
        // Starting right after a second boundary gives a test almost a full second before the
        // countdown or the blink changes.
        const long long second = utcSecond();
        while (utcSecond() == second) host.runFrames(1);
    }
};

TEST_F(SplashWindowTest, ShortShowsLastLongerWhileAnUpdateWaitsAndTheSettingKeepsTheWindowHidden) {
    const std::optional<semver::version> none;
    const semver::version current{1, 3, 3}, newer{1, 4, 0};
    struct Case {
        int seconds;
        bool countdown;
        std::optional<semver::version> published;
        bool splashOn;
        int shownFor;  // -1: stays hidden
    };
    // In these rows a published version newer than 1.3.3 stretches 4 and 9 second shows to 30,
    // while 10 and 15 stay as asked; the current version 1.3.3 keeps 4, and with the setting off
    // nothing is shown.
    const Case cases[] = {
        {4, true, none, true, 4},      {4, true, current, true, 4}, {4, true, newer, true, 30},
        {9, false, newer, true, 30},   {10, false, newer, true, 10}, {15, false, newer, true, 15},
        {90, false, none, true, 90},   {4, true, newer, false, -1},  {90, false, none, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << (c.countdown ? " with" : " without") << " countdown, splash "
                                        << (c.splashOn ? "on" : "off"));
        // Each case starts from a hidden window.
        window->SetVisible(false);
        publishVersion(c.published);
        GeneralConfig::Instance()->showSplashScreen = c.splashOn;
        LogWatch log;
        window->show(c.seconds, c.countdown);
        // The countdown flag is kept even when the setting keeps the window hidden.
        EXPECT_EQ(window->showsCountdown(), c.countdown) << "taken over also when the splash is off";
        EXPECT_EQ(window->isVisible(), c.shownFor >= 0);
        if (c.shownFor < 0) {
            EXPECT_EQ(log.count("[DEBUG] Splash screen disabled"), 1);
            continue;
        }
        // The logged duration is the one used, e.g. 30 for a 4 second show while 1.4.0 waits.
        EXPECT_EQ(log.count("[DEBUG] Show splash window (" + std::to_string(c.shownFor) + ")"), 1) << log.dump();
        // The hide time equals the current UTC second plus the duration, which holds only while no
        // second boundary falls between show and check.
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(window->hideTime().time_since_epoch()).count(),
                  utcSecond() + c.shownFor);
    }
}

TEST_F(SplashWindowTest, TheCountdownCountsDownAndTheWindowHidesAfterDrawingItsLastSecond) {
    untilNextSecond();
    // With loading off the window says READY instead of LOADING.
    window->loading = false;
    window->show(4, true);
    host.runFrames(1);
    EXPECT_TRUE(window->drew("4 " + kCloseIcon)) << window->drawn;
    EXPECT_TRUE(window->drew("READY"));
    EXPECT_FALSE(window->drew("LOADING"));
    host.drawWindows();
    host.writeWindowPng(window->GetWindowId(), renderPath("splash-ready"));

    // Each second boundary lowers the number next to the close icon by one while the window stays
    // visible.
    for (int left : {3, 2, 1}) {
        untilNextSecond();
        EXPECT_TRUE(window->drew(std::to_string(left) + " " + kCloseIcon)) << window->drawn;
        EXPECT_TRUE(window->isVisible());
    }
    untilNextSecond();
    EXPECT_TRUE(window->drew("0 " + kCloseIcon)) << "the last frame is still drawn";
    EXPECT_FALSE(window->isVisible());
    // The frame count stays the same over five more frames: a hidden window builds no interface.
    const int frames = window->frames;
    host.runFrames(5);
    EXPECT_EQ(window->frames, frames);
}

TEST_F(SplashWindowTest, TheCloseButtonHidesTheWindow) {
    untilNextSecond();
    window->loading = false;
    window->show(4, true);
    host.runFrames(1);
    // The button is found by its label as drawn in the first second, the count followed by the
    // icon.
    window->press({("4 " + kCloseIcon).c_str()});
    host.runFrames(1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SplashWindowTest, TheMarqueeMovesTwoPerFrameAndComesBackFromTheLeftBehindTheRightEdge) {
    window->show(90, false);
    host.runFrames(2);  // the window is 300 wide from its second frame on
    ASSERT_EQ(host.window(window->GetWindowId())->right - host.window(window->GetWindowId())->left, 300);
    struct Case {
        int before, after;
    };
    // Up to 308 a position moves by 2; at 309, past the 300 wide window, it jumps back to -70 on
    // the left.
    for (const Case& c : {Case{0, 2}, Case{200, 202}, Case{307, 309}, Case{308, 310}, Case{309, -70}, Case{-70, -68}}) {
        // Both positions are static, so they are set directly and read back after one frame.
        SplashWindow::lastPos = c.before;
        SplashWindow::lastPos2 = c.before;
        host.runFrames(1);
        EXPECT_EQ(SplashWindow::lastPos, c.after) << c.before;
        EXPECT_EQ(SplashWindow::lastPos2, c.after) << c.before;
    }
    // Two different positions so the picture shows both marquee lines inside the window.
    SplashWindow::lastPos = 20;
    SplashWindow::lastPos2 = 160;
    host.runFrames(1);
    EXPECT_TRUE(window->drew("LOADING"));
    EXPECT_FALSE(window->drew("READY"));
    host.drawWindows();
    host.writeWindowPng(window->GetWindowId(), renderPath("splash-loading"));
}

TEST_F(SplashWindowTest, AnUpdateBlinksOncePerSecondAndOffersItsDownload) {
    publishVersion(semver::version{9, 0, 0});
    OnlineInfo::Instance()->update_link = "https://example.invalid/download";
    window->loading = false;
    window->show(90, false);
    for (int second = 0; second < 2; ++second) {
        untilNextSecond();
        host.drawWindows();
        // The notice blinks by the second: the orange shows only in even UTC seconds.
        const bool even = utcSecond() % 2 == 0;
        EXPECT_TRUE(window->drew("update available"));
        EXPECT_TRUE(window->drew("download"));
        EXPECT_EQ(countPixels(host, window->GetWindowId(), updateNoticeOrange) > 10, even) << utcSecond();
        if (even) host.writeWindowPng(window->GetWindowId(), renderPath("splash-update"));
    }
    LogWatch log;
    window->press({"download"});
    host.runFrames(1);
    // The headless host cannot open links, so the press is seen through the one error line it
    // logs.
    EXPECT_EQ(log.count("[ERROR] Opening links not supported on this platform"), 1);

    // Publishing the current version drops the download button and draws the version in green.
    publishVersion(semver::version{1, 3, 3});
    host.runFrames(1);
    host.drawWindows();
    EXPECT_TRUE(window->drew("1.3.3"));
    EXPECT_FALSE(window->drew("download"));
    EXPECT_GT(countPixels(host, window->GetWindowId(), green), 10) << "an up-to-date version is green";
}

TEST_F(SplashWindowTest, ItIsPlacedAtTheTopOfTheScreenExceptInVR) {
    for (const bool vr : {false, true}) {
        host.set("sim/graphics/VR/enabled", vr ? 1 : 0);
        window->SetVisible(false);
        // A known geometry: in VR the window keeps its left 10 and right 610, elsewhere it is
        // moved.
        XPLMSetWindowGeometry(window->GetWindowId(), 10, 500, 610, 55);
        window->show(90, false);
        host.runFrames(2);
        const simhost::WindowView v = *host.window(window->GetWindowId());
        EXPECT_EQ(v.inVR, vr);
        if (vr) {
            EXPECT_EQ(v.left, 10);
            EXPECT_EQ(v.right, 610);
        } else {
            // On the host's screen the window is 300 wide, centred on x 960, with its top 50 below
            // the top edge at 1080.
            EXPECT_EQ(v.left, 960 - 150);
            EXPECT_EQ(v.right, 960 + 150);
            EXPECT_EQ(v.top, 1080 - 50);
        }
    }
}

}  // namespace
