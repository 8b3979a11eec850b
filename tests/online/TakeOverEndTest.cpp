// What ends a downloaded profile's take-over at work in the running plug-in,
// and whether the downloaded rules still arrive: an aircraft change ends it,
// and the new aircraft gets its own; a disable ends it, and the next enable
// asks again. The plug-in runs
// in-process against a TLS server on 127.0.0.1 standing in for the repository
// host, its take-overs one step a frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "PluginWithRepository.h"
#include "PublishedProfile.h"
#include "TakeOverSupport.h"
#include "core/BackgroundSave.h"
#include "core/JsonText.h"
#include "rules/AircraftConfig.h"
#include "rules/ProfileRelease.h"

using nlohmann::ordered_json;

namespace {

AircraftConfig& live() { return *AircraftConfig::Instance(); }

std::string groupInForce() {
    return live().requirementGroups.empty() ? "" : live().requirementGroups[0].getGroupName();
}

class TakeOverEnd : public PluginWithRepositoryTest {
protected:
    void SetUp() override {
        PluginWithRepositoryTest::SetUp();
        // Long enough to be at work for seconds, one step a frame.
        server.serve(gwtest::kOfficialProfileTarget,
                     {200, gwtest::profileWith(gwtest::holdingRequirements("sim/flightmodel/position/indicated_airspeed", 100),
                                               "Downloaded")
                               .dump()});
        writeFile(kProfileFile, stored);
        host.set("sim/flightmodel/position/indicated_airspeed", 140);
    }

    void startEnabled() {
        ASSERT_NO_FATAL_FAILURE(startPlugin());
        ASSERT_TRUE(plugin.enable());
    }

    std::string stored = R"({"acf": {"icao": "B738", "author": "Zibo"},
        "requirementGroups": [{"name": "Mine", "requirements": [{"name": "Mine", "primaryCondition": "1"}]}]})";
    const gwtest::OneStepAFrame oneStepAFrame;
};

}  // namespace

// Another aircraft's profile ends the take-over of the previous one's
// download: none of it lands, in the new profile or the old file, and the
// new aircraft's own download arrives.
TEST_F(TakeOverEnd, AnAircraftChangeEndsItAndTheNewAircraftGetsItsOwn) {
    const std::string a320Target = "/kelvo/glideward/main/aircraftConfigs/A320_by_Abcde.gwcfg";
    ordered_json a320 = gwtest::profileWith({gwtest::requirement("Fast", "1")}, "A320 rules");
    a320["acf"] = {{"icao", "A320"}, {"author", "Abcdefgh"}};
    server.serve(a320Target, {200, a320.dump()});
    writeFile(std::string(kProfileFolder) + "A320_by_Abcde.gwcfg", R"({"acf": {"icao": "A320", "author": "Abcdefgh"}})");
    ASSERT_NO_FATAL_FAILURE(startEnabled());
    ASSERT_TRUE(runUntil([] { return live().takeOverRunning(); }));

    host.setText("sim/aircraft/view/acf_ICAO", "A320");
    host.setText("sim/aircraft/view/acf_author", "Abcdefgh");
    ASSERT_TRUE(runUntil([] { return live().getICAO() == "A320"; }));
    ASSERT_TRUE(runUntil([] { return groupInForce() == "A320 rules" && !live().takeOverRunning(); }));
    host.runFor(20.0);
    EXPECT_EQ(groupInForce(), "A320 rules");
    gw::profileSaves().finish();
    EXPECT_EQ(readFile(kProfileFile), stored);
}

// A disable ends the take-over and frees its download at once; the next
// enable notices the aircraft again and asks for it again.
TEST_F(TakeOverEnd, ADisableEndsItAndTheNextEnableAsksAgain) {
    ASSERT_NO_FATAL_FAILURE(startEnabled());
    ASSERT_TRUE(runUntil([] { return live().takeOverRunning(); }));
    const int asked = server.count(gwtest::kOfficialProfileTarget);

    plugin.disable();
    EXPECT_FALSE(live().takeOverRunning());
    EXPECT_TRUE(ProfileRelease::Instance().empty());
    EXPECT_EQ(groupInForce(), "Mine");

    ASSERT_TRUE(plugin.enable());
    ASSERT_TRUE(runUntil([] { return groupInForce() == "Downloaded" && !live().takeOverRunning(); }));
    EXPECT_GT(server.count(gwtest::kOfficialProfileTarget), asked);
    gw::profileSaves().finish();
    EXPECT_EQ(readFile(kProfileFile), gw::jsonFileText(live().to_json()));
}
