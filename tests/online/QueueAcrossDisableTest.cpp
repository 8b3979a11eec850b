// The request queue across the plug-in's disables and enables while a large
// aircraft profile is downloaded and prepared: a disable ends the profiles'
// downloads (the next enable asks again) and the settings window's, so none is
// left queued to be prepared later, and the download the pilot waits for
// lands. The plug-in runs in-process against a TLS server on 127.0.0.1
// standing in for the repository host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "PluginWithRepository.h"
#include "ProfileOfNewShapes.h"
#include "PublishedProfile.h"
#include "RequestQueueAccess.h"
#include "TakeOverSupport.h"
#include "online/OnlineInfo.h"
#include "rules/AircraftConfig.h"
#include "rules/ExpressionEvaluator.h"
#include "rules/ProfileRelease.h"
#include "ui/ControlClicks.h"
#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"

namespace {

AircraftConfig& live() { return *AircraftConfig::Instance(); }

// The profile downloads waiting in the queue or in flight.
std::size_t profileDownloadsQueued() {
    std::size_t downloads = 0;
    for (const HTTPSendStruct& request : RequestQueueAccess::queued())
        if (request.target == gwtest::kOfficialProfileTarget) ++downloads;
    return downloads;
}

// A quarter of the answer's limits: a preparation of seconds in the debug
// build, which a disable meets.
constexpr int kRequirements = gwtest::kRequirementsAtTheLimits / 4;

bool downloadLanded() {
    return live().requirementGroups.size() == 1 &&
           live().requirementGroups[0].requirements.size() == static_cast<std::size_t>(kRequirements) &&
           !live().takeOverRunning();
}

class QueueAcrossDisable : public PluginWithRepositoryTest {
protected:
    // The downloads' preparations and take-overs take their time on a busy
    // machine: waits for what they lead to get minutes.
    template <typename Condition>
    bool runLongUntil(Condition condition) {
        return gwtest::runHostUntil(host, condition, {0.1, std::chrono::milliseconds(2), std::chrono::seconds(240)});
    }
};

}  // namespace

TEST_F(QueueAcrossDisable, EachDisableEndsTheProfilesDownloadsAndThePilotsDownloadLands) {
    // A profile of new conditions for each enable: none of them compiled before.
    int served = 0;
    const auto serveNewProfile = [&] {
        server.serve(gwtest::kOfficialProfileTarget,
                     {200, gwtest::profileOfNewShapes(kRequirements, ++served * kRequirements)});
    };
    serveNewProfile();
    writeFile(kProfileFile, R"({"acf": {"icao": "B738", "author": "Zibo"}})");
    ASSERT_NO_FATAL_FAILURE(startPlugin());
    ASSERT_TRUE(plugin.enable());
    constexpr int kCycles = 8;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        SCOPED_TRACE(::testing::Message() << "cycle " << cycle);
        const std::size_t compiledBefore = gw::compilationsInProcess();
        // The enable asks for the aircraft's profile and its official copy;
        // the worker prepares the first one.
        ASSERT_TRUE(runLongUntil([&] { return gw::compilationsInProcess() > compiledBefore + 10; }));
        EXPECT_LE(profileDownloadsQueued(), 2u) << "one for each profile";
        plugin.disable();
        EXPECT_EQ(profileDownloadsQueued(), 0u) << "left to be prepared after the next enable";
        serveNewProfile();
        ASSERT_TRUE(plugin.enable());
    }
    const std::size_t compiledBefore = gw::compilationsInProcess();
    ASSERT_TRUE(runLongUntil(downloadLanded));
    ASSERT_TRUE(runLongUntil([] { return profileDownloadsQueued() == 0; }));
    // The last enable's two downloads, each prepared on the worker and taken
    // over on the simulator thread: not those of every cycle before.
    EXPECT_LE(gw::compilationsInProcess() - compiledBefore, static_cast<std::size_t>(4 * kRequirements + 20));
}

namespace {

// The settings window the pilot opened on its Aircraft tab; it lives on
// across disables, as in the simulator.
class SettingsWindowAcrossDisable : public QueueAcrossDisable {
protected:
    void TearDown() override {
        prefs::trackControls(nullptr);
        QueueAcrossDisable::TearDown();
    }
    const AircraftConfig& copy() const { return window->getAircraftCopy(); }

    // Enables the plug-in and waits until the product's source is online and
    // the main loop has loaded the aircraft's profile (which refreshes the
    // window's copy).
    void enableAndWait() {
        const int loaded = count("Aircraft change detected");
        ASSERT_TRUE(plugin.enable());
        ASSERT_TRUE(runLongUntil(
            [&] { return OnlineInfo::Instance()->isOnline() && count("Aircraft change detected") > loaded; }));
    }
    // The same, then presses the window's "download official profile" button.
    void enableAndPressDownload() {
        ASSERT_NO_FATAL_FAILURE(enableAndWait());
        if (!window) {
            prefs::trackControls(&spots);
            window = PreferencesWindow::Instance();
            window->show(true);
            host.runFrames(2);
            ASSERT_NO_FATAL_FAILURE(gwtest::clickControl(host, window->GetWindowId(), spots, "Aircraft"));
        }
        ASSERT_NO_FATAL_FAILURE(gwtest::clickControl(host, window->GetWindowId(), spots, "\uf381 download official profile"));
        ASSERT_TRUE(copy().downloadPending);
    }

    PreferencesWindow* window = nullptr;
    prefs::ControlSpots spots;
    // Take-overs go one step a frame: at work for many frames.
    const gwtest::OneStepAFrame oneStepAFrame;
};

}  // namespace

// The window's download ends at a disable wherever it is: waiting in the
// queue, being prepared on the worker, being taken over into the copy. None
// of it is sent or prepared after the next enable, and the window offers the
// download again, which lands.
TEST_F(SettingsWindowAcrossDisable, ADisableEndsItsDownloadAndTheNextPressLands) {
    writeFile(kProfileFile, R"({"acf": {"icao": "B738", "author": "Zibo"}, "autoUpdate": false})");
    ASSERT_NO_FATAL_FAILURE(startPlugin());
    struct Moment {
        const char* what;
        std::function<bool(std::size_t compiledBefore)> reached;
    };
    const Moment moments[] = {
        {"queued", [](std::size_t) { return true; }},
        {"being prepared", [](std::size_t before) { return gw::compilationsInProcess() > before + 10; }},
        {"being taken over", [this](std::size_t) { return copy().takeOverRunning(); }},
    };
    int served = 0;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        server.serve(gwtest::kOfficialProfileTarget,
                     {200, gwtest::profileOfNewShapes(kRequirements, ++served * kRequirements)});
        ASSERT_NO_FATAL_FAILURE(enableAndPressDownload());
        const std::size_t compiledBefore = gw::compilationsInProcess();
        ASSERT_TRUE(runLongUntil([&] { return moment.reached(compiledBefore); }));
        const int asked = server.count(gwtest::kOfficialProfileTarget);
        plugin.disable();
        EXPECT_EQ(profileDownloadsQueued(), 0u);
        EXPECT_FALSE(copy().takeOverRunning());
        EXPECT_FALSE(copy().downloadPending);
        EXPECT_TRUE(ProfileRelease::Instance().empty());

        // The next enable, until the queue has delivered all it holds: a
        // request left behind would be sent, prepared and taken over by then.
        const std::size_t compiledBeforeEnable = gw::compilationsInProcess();
        ASSERT_NO_FATAL_FAILURE(enableAndWait());
        ASSERT_TRUE(runLongUntil([] { return RequestQueueAccess::queuedCount() == 0; }));
        EXPECT_EQ(server.count(gwtest::kOfficialProfileTarget), asked) << "sent again";
        EXPECT_LT(gw::compilationsInProcess() - compiledBeforeEnable, static_cast<std::size_t>(kRequirements / 2))
            << "prepared after the enable";
        EXPECT_FALSE(copy().downloadPending);
        EXPECT_FALSE(copy().takeOverRunning());
        plugin.disable();
    }
    server.serve(gwtest::kOfficialProfileTarget, {200, gwtest::kPublishedProfile});
    ASSERT_NO_FATAL_FAILURE(enableAndPressDownload());
    ASSERT_TRUE(runLongUntil([this] { return !copy().downloadPending && copy().taxiSpeed == 18; }));
    EXPECT_EQ(live().taxiSpeed, 30) << "the copy's until applied";
}
