// The published-dataref handler when an allocation fails in the middle of a
// frame: one ERROR line, the values written before the failure keep their new
// values, the rest their old ones, and the next frame runs normally.
//
// This executable replaces the global allocation functions: one allocation of
// a chosen size can be made to fail.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FailingAllocations.h"
#include "PublishedDatarefs.h"
#include "Signature.h"
#include "core/CustomDatarefHandler.h"
#include "core/HostDatarefs.h"
#include "navdata/EarthNav.h"

TEST(HandlerOutOfMemoryTest, AFailedTextCopyEndsOnlyThatFrame) {
    hostdata::reset();
    simhost::InProcessPlugin self;
    self.name = "Glideward";
    simhost::Host& host = hostdata::host();
    host.addInProcessPlugin(self);
    host.set("sim/flightmodel/position/latitude", 44.5);
    host.set("sim/flightmodel/position/longitude", 10.0);
    auto handler = std::make_unique<CustomDatarefHandler>();
    host.runFor(0.12);

    // A name long enough to need an allocation of its own, of a size nothing
    // else in the frame asks for.
    const std::string longName(203, 'N');
    EarthNav::Instance()->onApproach = {
        XPNavAid("4 45.5 10.0 320 11030 18 97112.029 IGAA XGAA LI 27R " + longName)};
    host.clearLog();
    failing_allocations::armForSize(longName.size() + 1);
    host.runFrames(1);
    failing_allocations::disarm();
    ASSERT_TRUE(failing_allocations::failed) << "the allocation was not made";

    const std::string line = gwtest::signatures(
        "[ERROR] Exception in (static float CustomDatarefHandler::flightLoopCallback(float, float, int, void*)) = "
        "std::bad_alloc");
    int errors = 0;
    for (const std::string& l : host.logLines()) errors += l.find(line) != std::string::npos;
    EXPECT_EQ(errors, 1);
    // Written before the failure: the new values; after it: the old ones.
    EXPECT_EQ(host.get("kelvo/glideward/live/app/loc/type"), 4);
    EXPECT_EQ(host.getText("kelvo/glideward/live/app/loc/runway"), "27R");
    EXPECT_EQ(host.getText("kelvo/glideward/live/app/loc/name"), "");
    EXPECT_EQ(host.get("kelvo/glideward/live/app/loc/distance"), 0.0);

    host.runFrames(1);
    EXPECT_EQ(host.getText("kelvo/glideward/live/app/loc/name"), longName);
    EXPECT_NEAR(host.get("kelvo/glideward/live/app/loc/distance"), 60.04, 0.01);
    EXPECT_TRUE(host.faults().empty());
    handler.reset();
    hostdata::reset();
}
