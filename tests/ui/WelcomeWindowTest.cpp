// The welcome window hosted by the headless simulator: when `show` shows it
// and which sections it takes, the first-use and update notices, and the new
// aircraft's case, the first that applies.
#include <memory>
#include <string>
#include <vector>

#include "InterfaceCapture.h"
#include "LogWatch.h"
#include "WindowTestSupport.h"
#include "core/GeneralConfig.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/AircraftConfig.h"
#include "ui/WelcomeWindow.h"

namespace {

class WelcomeWindowTest : public CapturedWindowTest<WelcomeWindow> {
protected:
    void SetUp() override {
        CapturedWindowTest::SetUp();
        // Centered mode for all tests of this window.
        window = std::make_unique<Captured<WelcomeWindow>>(WndMode::Centered);
    }
};

TEST_F(WelcomeWindowTest, AHiddenWindowTakesBothFlagsAndAVisibleOneOnlyAddsThem) {
    struct Case {
        bool visible, firstUse, newAircraft;  // before
        bool argFirstUse, argNewAircraft;
        bool result, visibleAfter, firstUseAfter, newAircraftAfter;
    };
    // Columns: visibility and flags before, the two arguments, then result, visibility and flags
    // after. A hidden window takes both arguments: with flags (true,true), show(false,false)
    // returns false, stays hidden and clears both. A visible one only adds: with (true,false),
    // show(false,true) returns true and ends with both set.
    const Case cases[] = {
        {false, true, true, false, false, false, false, false, false},
        {false, true, true, false, true, true, true, false, true},
        {false, false, false, true, false, true, true, true, false},
        {false, false, false, true, true, true, true, true, true},
        {true, true, false, false, false, false, true, true, false},
        {true, true, false, false, true, true, true, true, true},
        {true, false, true, true, false, true, true, true, true},
        {true, true, true, true, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visible << ", flags " << c.firstUse << c.newAircraft
                                        << ", show(" << c.argFirstUse << "," << c.argNewAircraft << ")");
        // The state is set directly before each call, so no row depends on the one before.
        window->SetVisible(c.visible);
        window->firstUse = c.firstUse;
        window->newAircraft = c.newAircraft;
        LogWatch log;
        EXPECT_EQ(window->show(c.argFirstUse, c.argNewAircraft), c.result);
        EXPECT_EQ(window->GetVisible(), c.visibleAfter);
        EXPECT_EQ(window->firstUse, c.firstUseAfter);
        EXPECT_EQ(window->newAircraft, c.newAircraftAfter);
        // The debug line is logged on every call, also those that return false.
        EXPECT_EQ(log.count("[DEBUG] Show welcome window(" + std::to_string(c.argFirstUse) + "," +
                            std::to_string(c.argNewAircraft) + ")"),
                  1);
    }
}

TEST_F(WelcomeWindowTest, FirstUseShowsItsNoticesAndAnUpdateIsAnnounced) {
    OnlineInfo::Instance()->version = semver::version{2, 0, 0};
    // The first call finds the window hidden and takes both flags; the second finds it visible and
    // only adds to them.
    window->show(true, true);
    window->show(false, true);
    host.runFrames(1);
    // The texts must match as drawn, spelling included, since drew() searches for them exactly.
    for (const char* text : {"Looks like you are using Glideward for the very first time!",
                             "It will notify you if there is a pre-configured profile available.",
                             "Open 'Plugins->Glideward->Settings' to enter your VAs information.", "UPDATE available!",
                             "Activate online-mode to automatically check for aicraft profiles!"})
        EXPECT_TRUE(window->drew(text)) << text << "\n" << window->drawn;
    host.runFrames(1);
    host.drawWindows();
    host.writeWindowPng(window->GetWindowId(), renderPath("welcome-first-use"));

    // Hiding first makes the next show replace the flags, so the first-use notice goes; with 1.3.3
    // published no update is announced.
    window->SetVisible(false);
    OnlineInfo::Instance()->version = semver::version{1, 3, 3};
    window->show(false, true);
    host.runFrames(1);
    EXPECT_FALSE(window->drew("very first time"));
    EXPECT_FALSE(window->drew("UPDATE available!"));
}

TEST_F(WelcomeWindowTest, ANewAircraftGetsTheFirstCaseThatAppliesInItsOrder) {
    *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
    // A reference to the instance just replaced, so the rows below change the profile the window
    // reads.
    AircraftConfig& profile = *AircraftConfig::Instance();
    // Each row makes its own case apply while every case after it would apply
    // too; the row's text shows that the earlier case wins.
    struct Case {
        // Each row sets every later case's condition too, so only the order of the checks decides
        // which text shows.
        bool onlineMode, online, pending, fromAirline, fromOfficial, officialUnavailable;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {false, true, true, true, true, true,
         {"New aircraft detected!\nYou don't have a profile for this aicraft (yet).",
          "Activate online-mode to automatically check for aicraft profiles!"}},
        {true, false, true, true, true, true,
         {"Glideward is offline. Could not download aircraft profile", "Try updating :)", "Have a nice flight! "}},
        {true, true, true, true, true, true, {"Downloading aicraft profile..."}},
        {true, true, false, true, true, true,
         {"Downloaded aircraft specific profile from your VA successfully.", "Have a safe flight!"}},
        {true, true, false, false, true, true,
         {"Downloaded aircraft specific profile from online-server successfully.", "Have a safe flight!"}},
        {true, true, false, false, false, true,
         {"No aircraft specific configuration found for this aircraft.", "Basic functions will just work fine"}},
        {true, true, false, false, false, false, {"New aircraft detected!", "But something went wrong...\nCheck log for details"}},
    };
    // Shown once; each row changes the state and reads the texts of the next frame.
    window->show(false, true);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        GeneralConfig::Instance()->set_onlineMode(c.onlineMode);
        // An empty value leaves no airline source configured.
        GeneralConfig::Instance()->set_va_github(c.fromAirline ? "airline/profiles" : "");
        OnlineInfo::Instance()->isOnlineEvent(c.online);
        VAInfo::Instance()->use_custom = true;
        // Each download is set to the current profile when the row wants it to match, else to a
        // default config.
        VAInfo::Instance()->setDownloadedAC(c.fromAirline ? profile : AircraftConfig());
        OnlineInfo::Instance()->setDownloadedAC(c.fromOfficial ? profile : AircraftConfig());
        profile.downloadPending = c.pending;
        profile.officialUnavailable = c.officialUnavailable;
        host.runFrames(1);
        for (const std::string& text : c.texts) EXPECT_TRUE(window->drew(text)) << text << "\n" << window->drawn;
        // SCOPED_TRACE(row++) has already counted this row, so row 4 is the fourth case, the
        // profile from the airline.
        if (row == 4) {
            host.drawWindows();
            host.writeWindowPng(window->GetWindowId(), renderPath("welcome-airline-profile"));
        }
    }
}

}  // namespace
