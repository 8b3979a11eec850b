// The real plug-in's published datarefs as another plug-in sees them: every
// name found with its type, readable while the plug-in is enabled, showing the
// runway and ILS detected over the fixture simulator folder, and withdrawn at
// disable.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "PluginTestSupport.h"
#include "core/PublishedDatarefs.h"

namespace fs = std::filesystem;

namespace {
class PublishedDatarefs : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        fs::copy(fs::path(GW_FIXTURES_DIR) / "sim", simRoot, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        simhost::InProcessPlugin other;
        other.name = "another plug-in";
        other.signature = "test.reader";
        reader = host.addInProcessPlugin(other);
    }

    // Runs whole simulated seconds until the condition holds, giving the
    // plug-in's loader and search threads real time in between.
    template <typename Condition>
    bool runUntil(Condition condition) {
        for (int second = 0; second < 120 && !condition(); ++second) {
            host.runFor(1.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }

    simhost::Plugin reader;
};
}  // namespace

TEST_F(PublishedDatarefs, AnotherPluginReadsEveryPublishedDatarefByName) {
    // Rolling on XGAA 27R, 700 m past its threshold, with NAV1 on its ILS:
    // 700 m of the 3200 m from the 27R end towards the 09L end.
    const double f = 700.0 / 3200.0;
    const double lat = 45.49898831 + f * (45.50000000 - 45.49898831);
    const double lon = 10.02103276 + f * (9.98000000 - 10.02103276);
    const double runwayHeading = 272.03;
    host.setText("sim/aircraft/view/acf_ICAO", "B738");
    host.setText("sim/aircraft/view/acf_author", "Someone");
    host.set("sim/flightmodel/position/latitude", lat);
    host.set("sim/flightmodel/position/longitude", lon);
    host.set("sim/flightmodel/position/elevation", 100);
    host.set("sim/flightmodel/position/groundspeed", 30);
    host.set("sim/cockpit2/gauges/indicators/ground_track_mag_pilot", runwayHeading + 3);
    host.set("sim/flightmodel/position/magnetic_variation", 3);
    host.set("sim/flightmodel/position/true_psi", runwayHeading);
    host.set("sim/cockpit/radios/nav1_freq_hz", 11030);

    simhost::Plugin plugin = loadEnabled();
    const auto read = [&](const std::string& name) {
        double v = 0;
        host.runAs(reader, [&] {
            const XPLMDataRef ref = XPLMFindDataRef(("kelvo/glideward/" + name).c_str());
            v = XPLMGetDataRefTypes(ref) == xplmType_Int ? XPLMGetDatai(ref) : XPLMGetDataf(ref);
        });
        return v;
    };
    const auto text = [&](const std::string& name) {
        std::string t;
        host.runAs(reader, [&] { t = published::readText(XPLMFindDataRef(("kelvo/glideward/" + name).c_str())); });
        return t;
    };
    ASSERT_TRUE(runUntil([&] { return read("live/runway/detected") == 1 && read("live/app/gs/type") == 6; }));

    host.runAs(reader, [&] {
        for (const published::Dataref& d : published::all()) {
            const XPLMDataRef ref = XPLMFindDataRef(d.name);
            ASSERT_NE(ref, nullptr) << d.name;
            EXPECT_EQ(XPLMGetDataRefTypes(ref), d.type) << d.name;
            EXPECT_EQ(XPLMCanWriteDataRef(ref), 0) << d.name;
        }
    });
    EXPECT_FLOAT_EQ(read("position/altitude_msl_ft"), static_cast<float>(100 * 3.28084));
    EXPECT_FLOAT_EQ(read("position/groundspeed_kn"), static_cast<float>(30 * 1.94384));
    EXPECT_NEAR(read("position/true_track"), runwayHeading, 1e-3);
    EXPECT_EQ(text("live/airport/icao"), "XGAA");
    EXPECT_EQ(text("live/runway/name"), "27R");
    EXPECT_NEAR(read("live/runway/cte"), 0, 3);
    EXPECT_NEAR(read("live/runway/atd"), 700, 5);
    EXPECT_EQ(text("live/app/loc/ident"), "IGAA");
    EXPECT_EQ(read("live/app/loc/type"), 4);
    EXPECT_EQ(text("live/app/gs/ident"), "IGAA");
    EXPECT_EQ(text("live/app/gs/runway"), "27R");

    plugin.disable();
    host.runAs(reader, [&] {
        for (const published::Dataref& d : published::all())
            EXPECT_EQ(XPLMIsDataRefGood(XPLMFindDataRef(d.name)), 0) << d.name;
    });
    EXPECT_EQ(plugin.registrations().dataAccessors, 0);
}
