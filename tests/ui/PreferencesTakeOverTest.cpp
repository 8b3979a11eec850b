// The settings window and a downloaded profile taken over in frames: the
// pilot's "Apply + Save" ends the take-over and the pilot's rules stay, in
// force and in the file, while opening the window (which reads the profile's
// file again) lets the download arrive. Take-overs go one step a frame.
#include <chrono>
#include <functional>

#include "PreferencesRepositoryTest.h"
#include "PublishedProfile.h"
#include "core/BackgroundSave.h"
#include "core/JsonText.h"
#include "online/TakeOverSupport.h"
#include "rules/ProfileRelease.h"
#include "support/RunHostUntil.h"

namespace {

// Long enough to be at work for seconds.
const nlohmann::ordered_json kDownload =
    gwtest::profileWith(gwtest::holdingRequirements("sim/flightmodel/position/indicated_airspeed", 60), "Downloaded");

AircraftConfig& live() { return *AircraftConfig::Instance(); }

std::string firstGroup(const AircraftConfig& profile) {
    return profile.requirementGroups.empty() ? "" : profile.requirementGroups[0].getGroupName();
}

class PreferencesTakeOver : public PreferencesRepositoryTest {
protected:
    void SetUp() override {
        PreferencesRepositoryTest::SetUp();
        server.serve(gwtest::kOfficialProfileTarget, {200, kDownload.dump()});
        {
            std::lock_guard<std::mutex> lock(profileMutex());
            live().load();
        }
        GeneralConfig::Instance()->load();
        OnlineInfo::Instance()->isOnlineEvent(true);
        forgetRequests();
    }
    // Runs the simulator frame by frame until `done` holds (the network works
    // in real time); false after 20 s.
    bool runUntil(const std::function<bool()>& done) {
        return gwtest::runHostUntil(host, done,
                                    {gwtest::kFrameByFrame, std::chrono::microseconds(200), std::chrono::seconds(20)});
    }
    bool runUntilAllIsFreed() {
        return runUntil([] { return !live().takeOverRunning() && ProfileRelease::Instance().empty(); });
    }

    const gwtest::OneStepAFrame oneStepAFrame;
};

}  // namespace

TEST_F(PreferencesTakeOver, ApplyEndsADownloadAtWorkAndThePilotsRulesStay) {
    PreferencesWindow& w = open();
    selectTab("Aircraft");
    const std::string pilots = firstGroup(w.getAircraftCopy());
    ASSERT_NO_FATAL_FAILURE(gwtest::deliver(live(), kDownload));
    host.runFrames(5);
    ASSERT_TRUE(live().takeOverRunning());

    click(ICON_SAVE " Apply + Save");
    EXPECT_FALSE(live().takeOverRunning());
    ASSERT_TRUE(runUntilAllIsFreed());
    host.runFrames(60);
    EXPECT_EQ(firstGroup(live()), pilots);
    EXPECT_TRUE(live() == w.getAircraftCopy());
    gw::profileSaves().finish();
    EXPECT_EQ(readFile(kProfileFile), gw::jsonFileText(live().to_json()));
}

// Opening the window reads the profile's file again into the live profile,
// in place: the take-over goes on and its rules arrive.
TEST_F(PreferencesTakeOver, OpeningTheWindowLetsTheDownloadArrive) {
    ASSERT_NO_FATAL_FAILURE(gwtest::deliver(live(), kDownload));
    host.runFrames(5);
    ASSERT_TRUE(live().takeOverRunning());
    open();
    selectTab("Aircraft");
    EXPECT_TRUE(live().takeOverRunning());
    ASSERT_TRUE(runUntilAllIsFreed());
    EXPECT_EQ(firstGroup(live()), "Downloaded");
}

// The window's own download goes into its copy; the pilot's "Apply + Save"
// before it arrived applies the copy as it stands, and the window's reload
// after it ends the download: the copy is the applied profile again.
TEST_F(PreferencesTakeOver, TheReloadAfterApplyEndsTheWindowsOwnDownload) {
    PreferencesWindow& w = open();
    forgetRequests();  // the version documents the settings' reading asked for
    selectTab("Aircraft");
    const AircraftConfig before = w.getAircraftCopy();
    click("\uf381 download official profile");
    ManagedSendHTTP::Instance()->start();
    ASSERT_TRUE(runUntil([&] { return w.getAircraftCopy().takeOverRunning(); }));

    click(ICON_SAVE " Apply + Save");
    EXPECT_FALSE(w.getAircraftCopy().takeOverRunning());
    ASSERT_TRUE(runUntilAllIsFreed());
    host.runFrames(60);
    EXPECT_TRUE(w.getAircraftCopy() == before);
    EXPECT_TRUE(live() == before);
    EXPECT_NE(firstGroup(w.getAircraftCopy()), "Downloaded");
    // The window's own download ended with the pilot's rules: none is pending.
    EXPECT_FALSE(live().downloadPending);
    EXPECT_FALSE(w.getAircraftCopy().downloadPending);
    EXPECT_TRUE(drawn("\uf381 download official profile")) << "the window shows \"Downloading...\" for good";
}

// The window opened while the take-over is at work shows it as a download
// pending; "Apply + Save" ends it, and then no download is pending, in the
// profile or in the window's copy of it.
TEST_F(PreferencesTakeOver, ApplyEndingADownloadAtWorkLeavesNoneShownPending) {
    ASSERT_NO_FATAL_FAILURE(gwtest::deliver(live(), kDownload));
    host.runFrames(5);
    ASSERT_TRUE(live().takeOverRunning());
    PreferencesWindow& w = open();
    selectTab("Aircraft");
    ASSERT_TRUE(live().takeOverRunning());

    click(ICON_SAVE " Apply + Save");
    EXPECT_FALSE(live().takeOverRunning());
    ASSERT_TRUE(runUntilAllIsFreed());
    host.runFrames(60);
    EXPECT_FALSE(live().downloadPending) << "no download is at work, yet the profile says one is";
    EXPECT_FALSE(w.getAircraftCopy().downloadPending);
    EXPECT_TRUE(drawn("\uf381 download official profile")) << "the window shows \"Downloading...\" for good";
}
