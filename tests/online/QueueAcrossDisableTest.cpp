// The request queue across the plug-in's disables and enables while a large
// aircraft profile is downloaded and prepared: a disable ends the profiles'
// downloads (the next enable asks again), so none is left queued to be
// prepared later, and the download the pilot waits for lands. The plug-in
// runs in-process against a TLS server on 127.0.0.1 standing in for the
// repository host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "PluginWithRepository.h"
#include "ProfileOfNewShapes.h"
#include "PublishedProfile.h"
#include "RequestQueueAccess.h"
#include "rules/AircraftConfig.h"
#include "rules/ExpressionEvaluator.h"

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
