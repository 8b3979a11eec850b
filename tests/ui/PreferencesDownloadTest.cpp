// The aircraft tab's download button against a TLS server on 127.0.0.1 that
// stands in for the repository host: the answer fills only the window's copy,
// and an answer that arrives after an aircraft change is dropped.
#include <chrono>
#include <functional>

#include "PreferencesRepositoryTest.h"
#include "PublishedProfile.h"
#include "support/RunHostUntil.h"
#include "support/WriteGate.h"

namespace {

class Download : public PreferencesRepositoryTest {
protected:
    void SetUp() override {
        PreferencesRepositoryTest::SetUp();
        server.serve(gwtest::kOfficialProfileTarget, {200, gwtest::kPublishedProfile});
    }
    // The product's source answered its version request.
    PreferencesWindow& openOnline() {
        PreferencesWindow& w = open();
        OnlineInfo::Instance()->isOnlineEvent(true);
        forgetRequests();
        selectTab("Aircraft");
        return w;
    }
    // Starts the queue and runs the simulator frame by frame until `done`
    // holds (the network works in real time); false after 20 s.
    bool runUntil(const std::function<bool()>& done) {
        ManagedSendHTTP::Instance()->start();
        return gwtest::runHostUntil(host, done,
                                    {gwtest::kFrameByFrame, std::chrono::milliseconds(2), std::chrono::seconds(20)});
    }
};

TEST_F(Download, TheDownloadedProfileFillsTheCopyUntilApplied) {
    PreferencesWindow& w = openOnline();
    const std::string before = readFile(kProfileFile);
    click("\uf381 download official profile");
    EXPECT_TRUE(w.getAircraftCopy().downloadPending);
    ASSERT_TRUE(runUntil([&] { return !w.getAircraftCopy().downloadPending; }));
    EXPECT_EQ(w.getAircraftCopy().taxiSpeed, 18);
    EXPECT_EQ(AircraftConfig::Instance()->taxiSpeed, 30);
    EXPECT_EQ(readFile(kProfileFile), before);
    EXPECT_TRUE(drawn("Discard"));
    click(ICON_SAVE " Apply + Save");
    EXPECT_EQ(readJson(kProfileFile)["speed"]["taxi"], 18);
}

// An aircraft's download saved in the background, and the settings window
// opened before the file is written: the window's reload of the live profile
// reads the save on its way, so the rules in force stay the downloaded ones,
// and the file, once written, holds the same.
TEST_F(Download, TheSettingsWindowOpenedWhileADownloadIsSavedKeepsTheDownloadedRules) {
    gwtest::ScopedProfileWrites writes;
    writes.gate.close();
    gw::profileSaves().start();  // as the enable starts it
    GeneralConfig::Instance()->load();  // online mode on
    OnlineInfo::Instance()->isOnlineEvent(true);
    forgetRequests();
    AircraftConfig& live = *AircraftConfig::Instance();
    ASSERT_TRUE(live.download(true, true));
    ASSERT_TRUE(runUntil([&] { return !live.downloadPending; }));
    ASSERT_TRUE(writes.gate.waitForWrites(1));
    ASSERT_EQ(live.taxiSpeed, 18);
    ASSERT_EQ(readJson(kProfileFile)["speed"]["taxi"], 30) << "the save is held on its way";

    PreferencesWindow& w = open();
    EXPECT_EQ(live.taxiSpeed, 18);
    EXPECT_EQ(w.getAircraftCopy().taxiSpeed, 18);
    writes.gate.open();
    gw::profileSaves().finish();
    EXPECT_EQ(readFile(kProfileFile), live.fileText());
}

TEST_F(Download, AnAnswerAfterAnAircraftChangeIsDropped) {
    PreferencesWindow& w = openOnline();
    click("\uf381 download official profile");
    *AircraftConfig::Instance() = AircraftConfig("A320", "Abcdefgh", false);
    w.updateACContent();
    LogWatch log;
    ASSERT_TRUE(runUntil([&] { return log.count("Profile download for B738_by_Zibo dropped") > 0; })) << log.dump();
    EXPECT_EQ(log.count("[DEBUG] Profile download for B738_by_Zibo dropped: the aircraft changed"), 1);
    EXPECT_EQ(log.count("processDownload:"), 0);
    EXPECT_EQ(w.getAircraftCopy().getICAO(), "A320");
    EXPECT_EQ(w.getAircraftCopy().taxiSpeed, 30);
    EXPECT_EQ(w.getAircraftCopy().checkHeights[0].getName(), "Default");
}

}  // namespace
