// A landing flown through the headless host with the real plug-in while the
// aircraft's profile, downloaded on the approach from a TLS test server on
// 127.0.0.1, replaces a dataref the aircraft never publishes: the recorder
// goes on recording, and the landing gets its report, judged by the
// downloaded rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "ProfileFlight.h"

using nlohmann::json;

namespace {

// The repository's profile: the roll read from a dataref of the aircraft's
// own plug-in, which this aircraft never publishes.
const char* const kDownloadedProfile = R"({
    "acf": {"icao": "A320", "author": "Glideward scenarios"},
    "autoUpdate": true,
    "replace_dref": [{"old": "sim/flightmodel/position/phi", "new": "a320/roll"}],
    "requirementGroups": [
        {"name": "Wings level", "requirements": [
            {"name": "Bank below 30", "type": 2, "primaryCondition": "abs($sim/flightmodel/position/phi) < 30",
             "beginConditionMarker": "#CH", "endConditionMarker": "#TD-3000ms"}]},
        {"name": "Gentle touchdown", "requirements": [
            {"name": "Less than 600 fpm", "type": 2, "primaryCondition": "$analysis.touchdown_combined.fpm_agl.max > -600",
             "beginConditionMarker": "#TD_FIRST", "endConditionMarker": "#INSTANT"}]}
    ]
})";

}  // namespace

TEST(DownloadFlight, ADownloadNamingADatarefNeverPublishedStillGetsTheLandingItsReport) {
    const gwtest::ProfileFlight flight = gwtest::flyAdoptingDownload(kDownloadedProfile);
    const fly::RunResult& r = flight.result;
    const std::string& log = flight.log;

    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(r.offMainThreadCalls.empty());
    EXPECT_TRUE(r.faults.empty());
    EXPECT_EQ(flight.adopted, true);
    EXPECT_EQ(log.find("Could not apply the aircraft profile"), std::string::npos);
    ASSERT_EQ(flight.reports.size(), 1u) << log;
    const json report = json::parse(flight.reports[0]);
    // The downloaded rules judged the landing; conditions read the names they
    // are written with, so the missing replacement leaves them whole.
    ASSERT_EQ(report.at("messages").size(), 2u) << report["messages"].dump(1);
    for (const json& group : report["messages"]) {
        EXPECT_EQ(group["primary"], true) << group.dump();
        EXPECT_FALSE(group.contains("error")) << group.dump();
    }
    EXPECT_EQ(report["messages"][0]["name"], "Wings level");
    EXPECT_EQ(report["messages"][1]["name"], "Gentle touchdown");
}
