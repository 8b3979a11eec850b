// The published-dataref handler in the headless host: frames of simulator
// inputs (and detected runway and navaids) against the values another
// plug-in reads, registration, refusal and withdrawal.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PublishedDatarefs.h"
#include "core/CustomDatarefHandler.h"
#include "core/HostDatarefs.h"
#include "navdata/EarthNav.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Each test starts from a reset host with two in-process plug-ins: a reader that looks the
// datarefs up as an outsider, and the plug-in the handler registers under. The EarthNav singleton
// also outlives tests, so its detected runway and approach list are cleared here too.
class CustomDatarefHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes first, so the two plug-ins added next and their handles belong to a host
        // with nothing left over from an earlier test.
        hostdata::reset();
        simhost::InProcessPlugin other;
        other.name = "another plug-in";
        other.signature = "test.reader";
        // Kept so value() and text() can run their lookups as this other plug-in through runAs.
        reader = host().addInProcessPlugin(other);
        simhost::InProcessPlugin self;
        self.name = "Glideward";
        self.signature = "kelvo.Glideward";
        // The handler's registrations are counted under this handle, as the registrations() checks
        // in the tests show.
        plugin = host().addInProcessPlugin(self);
        // EarthNav is shared by every test, so a runway or approach list left by one test would
        // show up in the next test's published values.
        EarthNav::Instance()->onRunway.reset();
        EarthNav::Instance()->onApproach.clear();
    }
    void TearDown() override {
        // The handler is destroyed before the checks, so any call it makes while withdrawing is
        // covered by the off-main-thread and fault checks below.
        handler.reset();
        EXPECT_TRUE(host().offMainThreadCalls().empty());
        EXPECT_TRUE(host().faults().empty());
        hostdata::reset();
    }

    static simhost::Host& host() { return hostdata::host(); }

    // Builds the handler and runs until its loop has had its first call.
    void start() {
        handler = std::make_unique<CustomDatarefHandler>();
        host().runFor(0.12);
    }

    // Sets the inputs, then runs one frame (the handler's loop runs in it).
    void frame(const std::vector<std::pair<const char*, double>>& inputs = {}) {
        // The inputs are set before the frame runs, so the handler's loop reads them in that same
        // frame; every input is set as a double.
        for (const auto& [name, value] : inputs) host().set(name, value);
        host().runFrames(1);
    }

    // Published values as another plug-in reads them.
    double value(const std::string& name) {
        double result = 0;
        // The lookup and the read run as the reader plug-in, so the values are seen the way
        // another plug-in sees them.
        host().runAs(reader, [&] {
            const XPLMDataRef ref = XPLMFindDataRef(("kelvo/glideward/" + name).c_str());
            const XPLMDataTypeID type = XPLMGetDataRefTypes(ref);
            // Only a type mask of exactly xplmType_Int is read as int; every other dataref is read
            // as float. Both end up in a double, so an int 1 compares equal to 1.0.
            result = type == xplmType_Int ? XPLMGetDatai(ref) : XPLMGetDataf(ref);
        });
        return result;
    }
    std::string text(const std::string& name) {
        std::string result;
        // A text dataref is read through published::readText, with the same name prefix as
        // value().
        host().runAs(reader, [&] { result = published::readText(XPLMFindDataRef(("kelvo/glideward/" + name).c_str())); });
        return result;
    }

    // Handle of the outside plug-in that reads the published values.
    simhost::Plugin reader;
    // Handle of the plug-in whose registrations the tests count.
    simhost::Plugin plugin;
    // Null until start() or a test builds it; TearDown resets it before the host is reset.
    std::unique_ptr<CustomDatarefHandler> handler;
};

// Metres per second to knots with the factor 1.94384; for example, 10 m/s gives 19.4384 kn. It
// returns float to match the published float values.
float knots(double metresPerSecond) { return static_cast<float>(metresPerSecond * 1.94384); }

// Builds one navaid record from a single text row; XPNavAid's constructor parses the row.
XPNavAid navaidRow(const std::string& row) { return XPNavAid(row); }

}  // namespace

// Every published dataref is found by name by another plug-in, with its type,
// read only, registered in table order, and reads 0 or empty before any frame.
TEST_F(CustomDatarefHandlerTest, AnotherPluginFindsEveryPublishedDataref) {
    // Built without start(), so these checks see what the constructor registered before any frame
    // has run.
    handler = std::make_unique<CustomDatarefHandler>();
    EXPECT_EQ(plugin.registrations().dataAccessors, 46);
    EXPECT_EQ(plugin.registrations().flightLoops, 1);
    host().runAs(reader, [&] {
        // Starts at 0, so the first handle only has to be nonzero to be greater.
        std::uintptr_t previous = 0;
        for (const published::Dataref& d : published::all()) {
            const XPLMDataRef ref = XPLMFindDataRef(d.name);
            ASSERT_NE(ref, nullptr) << d.name;
            EXPECT_EQ(XPLMGetDataRefTypes(ref), d.type) << d.name;
            EXPECT_EQ(XPLMCanWriteDataRef(ref), 0) << d.name;
            // Handles are numbered in registration order.
            EXPECT_GT(reinterpret_cast<std::uintptr_t>(ref), previous) << d.name;
            previous = reinterpret_cast<std::uintptr_t>(ref);
            // With no buffer, XPLMGetDatab returns the byte count, so 0 here means the text is
            // still empty.
            if (d.type == xplmType_Data)
                EXPECT_EQ(XPLMGetDatab(ref, nullptr, 0, 0), 0) << d.name;
            else if (d.type == xplmType_Int)
                EXPECT_EQ(XPLMGetDatai(ref), 0) << d.name;
            else
                EXPECT_EQ(XPLMGetDataf(ref), 0.0f) << d.name;
        }
    });
    // Withdrawn with the handler, loop first.
    handler.reset();
    // describe() puts whatever is still registered into the failure message.
    EXPECT_TRUE(plugin.registrations().empty()) << plugin.registrations().describe();
    // After withdrawal, no published name resolves to a good dataref for the reader.
    host().runAs(reader, [&] {
        for (const published::Dataref& d : published::all())
            EXPECT_EQ(XPLMIsDataRefGood(XPLMFindDataRef(d.name)), 0) << d.name;
    });
}

// A refused registration leaves the constructor with the name; what was
// registered before it is withdrawn and no loop is left.
TEST_F(CustomDatarefHandlerTest, ARefusedNameWithdrawsEverythingRegisteredBefore) {
    host().runAs(reader, [] {
        // The reader takes one of the handler's names first, so the handler's own registration of
        // that name is refused.
        XPLMRegisterDataAccessor("kelvo/glideward/live/runway/detected", xplmType_Int, 0, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
    });
    try {
        // The constructor must throw; reaching FAIL means the taken name was published anyway.
        CustomDatarefHandler refused;
        FAIL() << "published with a name taken";
    } catch (const DataRefNotPublishedException& e) {
        // The exception text is the refused name itself.
        EXPECT_STREQ(e.what(), "kelvo/glideward/live/runway/detected");
    }
    // Neither the accessors registered before the refused one nor the flight loop remain under the
    // plug-in.
    EXPECT_TRUE(plugin.registrations().empty()) << plugin.registrations().describe();
}

// Position, speed and track conversions, frame by frame, from the simulator's
// inputs (the arithmetic's own cases: PublishedMathsTest).
TEST_F(CustomDatarefHandlerTest, ConvertsPositionSpeedAndTrack) {
    start();
    struct Row {
        // Inputs are in the simulator's units: metres for heights, metres per second for the
        // speeds, and degrees for the angles. The wind input is converted with the same factor as
        // the speeds.
        double elevation, agl, groundspeed, airspeed, wind, trackMag, variation;
        float trueTrack;
    };
    // The true track is expected to be the magnetic track minus the variation, with no wrapping: 5
    // − 10 gives −5, and 90 − (−10) gives 100.
    const Row rows[] = {
        {100, 10, 10, 50, 10, 5, 10, -5},  // not 355
        {-20, 0.5, 70.2, 72.5, 3.3, 90, -10, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("track " + std::to_string(r.trackMag) + " variation " + std::to_string(r.variation));
        frame({{"sim/flightmodel/position/elevation", r.elevation},
               {"sim/flightmodel/position/y_agl", r.agl},
               {"sim/flightmodel/position/groundspeed", r.groundspeed},
               {"sim/flightmodel/position/true_airspeed", r.airspeed},
               {"sim/weather/wind_speed_kt", r.wind},
               {"sim/cockpit2/gauges/indicators/ground_track_mag_pilot", r.trackMag},
               {"sim/flightmodel/position/magnetic_variation", r.variation}});
        // Heights are in feet at 3.28084 per metre; an elevation of 100 m gives 328.084 ft, and
        // −20 m gives −65.6168 ft. The input is cast to float first, matching a float computation.
        EXPECT_FLOAT_EQ(value("position/altitude_msl_ft"), static_cast<float>(static_cast<float>(r.elevation) * 3.28084));
        EXPECT_FLOAT_EQ(value("position/altitude_agl_ft"), static_cast<float>(static_cast<float>(r.agl) * 3.28084));
        // The speeds go through knots(); 70.2 m/s gives about 136.458 kn.
        EXPECT_FLOAT_EQ(value("position/groundspeed_kn"), knots(static_cast<float>(r.groundspeed)));
        EXPECT_FLOAT_EQ(value("position/true_airspeed_kn"), knots(static_cast<float>(r.airspeed)));
        EXPECT_FLOAT_EQ(value("wx/wind_speed_kn"), knots(static_cast<float>(r.wind)));
        EXPECT_FLOAT_EQ(value("position/true_track"), r.trueTrack);
    }
}

// A descent along a 3-degree path over terrain that rises 1 degree (the height
// above ground shrinks along 4 degrees), northwards at a steady speed, with the
// groundspeed input at the gate and just above it.
TEST_F(CustomDatarefHandlerTest, FlightPathValuesOnlyAboveTheGroundspeedGate) {
    start();
    constexpr double kSpeed = 70;  // m/s along the ground
    // Ground distance flown since the hook was added; it grows by speed times frame duration each
    // frame.
    double metres = 0;
    // Each frame moves the aircraft north, drops the elevation along tan 3° and the height above
    // ground along tan 4°, and holds the pitch at 2.5 degrees.
    host().addFrameHook([&] {
        metres += kSpeed * host().frameDuration();
        // 111132.95 metres per degree of latitude; one second at 70 m/s moves the aircraft about
        // 0.00063 degrees north.
        host().set("sim/flightmodel/position/latitude", 45.5 + metres / 111132.95);
        host().set("sim/flightmodel/position/longitude", 10.0);
        host().set("sim/flightmodel/position/elevation", 600 - metres * std::tan(3 * kPi / 180));
        host().set("sim/flightmodel/position/y_agl", 300 - metres * std::tan(4 * kPi / 180));
        host().set("sim/flightmodel/position/true_theta", 2.5);
    });

    // Exactly 5.0 is the gate itself, and at the gate the angle values stay 0.
    host().set("sim/flightmodel/position/groundspeed", 5.0);
    host().runFor(2.0);
    // The names are looked up exactly as they are published, spelling included.
    for (const char* name : {"position/fpa_agl_deg", "position/fpa_msl_deg", "terrain/slope", "postion/pitch_ground"})
        EXPECT_EQ(value(name), 0.0) << name;
    // The vertical speeds have no gate: feet per minute of the descents.
    EXPECT_NEAR(value("position/vertical_speed_msl_fpm"), -kSpeed * std::tan(3 * kPi / 180) * 3.28084 * 60, 15);
    // The tan 4° descent is 70 × 0.06993 ≈ 4.895 m/s, about −963.6 fpm; the tan 3° descent comes
    // to about −722.2 fpm. The tolerance is 15 fpm.
    EXPECT_NEAR(value("position/vertical_speed_agl_fpm"), -kSpeed * std::tan(4 * kPi / 180) * 3.28084 * 60, 15);

    // 5.01 is just above the gate, so the angles are published.
    host().set("sim/flightmodel/position/groundspeed", 5.01);
    host().runFor(2.0);
    EXPECT_NEAR(value("position/fpa_msl_deg"), -3.0, 0.1);
    EXPECT_NEAR(value("position/fpa_agl_deg"), -4.0, 0.1);
    // The expected slope is the difference of the two angles: −3 − (−4) = 1.
    EXPECT_NEAR(value("terrain/slope"), 1.0, 0.1);
    // The expected 1.5 is the 2.5-degree pitch input less the 1-degree terrain slope.
    EXPECT_NEAR(value("postion/pitch_ground"), 1.5, 0.1);
    // Besides the tolerances above, the slope must equal the difference of the two published
    // angles within float precision.
    EXPECT_FLOAT_EQ(value("terrain/slope"), value("position/fpa_msl_deg") - value("position/fpa_agl_deg"));

    // Back at the gate: zero at once.
    frame({{"sim/flightmodel/position/groundspeed", 5.0}});
    EXPECT_EQ(value("position/fpa_msl_deg"), 0.0);
    EXPECT_EQ(value("postion/pitch_ground"), 0.0);
}

// The runway values and the wind components along the runway from the
// simulator's wind (the arithmetic's own cases: PublishedMathsTest).
TEST_F(CustomDatarefHandlerTest, PublishesTheRunwayWithItsWindComponents) {
    start();
    // Filled once; each row changes only the heading, so the centerline, threshold, airport and
    // runway name stay the same.
    OnRunway detected;
    detected.centerline = -3.5f;
    detected.threshold = 420.25f;
    detected.airport.icao = "XGAA";
    detected.runway.begin.name = "27R";
    struct Row {
        float runwayHeading, windFrom;
        // The wind-from direction minus the runway heading, brought into −180..180 and cut to
        // whole degrees toward zero. For example, 360 − 10 = 350 gives −10, 45.9 gives 45, and
        // 190.5 − 10 = 180.5 becomes −179.5 and then −179.
        double relative;  // degrees the components use
    };
    const Row rows[] = {{10, 360, -10}, {0, 45.9f, 45}, {10, 190.5f, -179}};
    for (const Row& r : rows) {
        SCOPED_TRACE("runway " + std::to_string(r.runwayHeading) + " wind " + std::to_string(r.windFrom));
        detected.runway.rwyHDG_t = r.runwayHeading;
        // The local copy changed, so it is assigned to the singleton again before each frame.
        EarthNav::Instance()->onRunway = detected;
        frame({{"sim/weather/wind_direction_degt", r.windFrom}, {"sim/weather/wind_speed_kt", 10}});
        // The wind input of 10 is converted with the speed factor: 19.4384.
        const double wind = 10 * 1.94384;
        // Headwind is wind × cos and crosswind is wind × sin of the relative angle; at 45 degrees
        // both are about 13.745 kn.
        EXPECT_NEAR(value("live/runway/hwc_kn"), wind * std::cos(r.relative * kPi / 180), 1e-4);
        EXPECT_NEAR(value("live/runway/cwc_kn"), wind * std::sin(r.relative * kPi / 180), 1e-4);
        EXPECT_EQ(value("live/runway/detected"), 1);
        EXPECT_FLOAT_EQ(value("live/runway/hdg_true"), r.runwayHeading);
        EXPECT_FLOAT_EQ(value("live/runway/cte"), -3.5f);
        EXPECT_FLOAT_EQ(value("live/runway/atd"), 420.25f);
        EXPECT_EQ(text("live/airport/icao"), "XGAA");
        EXPECT_EQ(text("live/runway/name"), "27R");
    }

    // With no runway detected, the next frame zeroes every runway value and empties both texts.
    EarthNav::Instance()->onRunway.reset();
    frame();
    for (const char* name : {"live/runway/detected", "live/runway/hdg_true", "live/runway/cte", "live/runway/atd",
                             "live/runway/hwc_kn", "live/runway/cwc_kn"})
        EXPECT_EQ(value(name), 0.0) << name;
    EXPECT_EQ(text("live/airport/icao"), "");
    EXPECT_EQ(text("live/runway/name"), "");
}

// The last localizer and the last glideslope of the approach list are
// published; a kind the list lacks is reset.
TEST_F(CustomDatarefHandlerTest, PublishesTheLastLocalizerAndGlideslope) {
    start();
    // Aircraft one degree of latitude south of the navaids: 60.04 NM.
    host().set("sim/flightmodel/position/latitude", 44.5);
    host().set("sim/flightmodel/position/longitude", 10.0);
    // Two localizers whose first fields, 4 and 5, are what loc/type is expected to publish; a
    // glideslope of the same ident published with gs/type 6; a second glideslope; and a row of
    // another kind that publishes nothing.
    const XPNavAid standalone = navaidRow("5 45.5 10.0 410 10810 18 78700.009 IGBB XGBB LI 22 LOC");
    const XPNavAid ils = navaidRow("4 45.5 10.0 320 11030 18 97112.029 IGAA XGAA LI 27R ILS-cat-III");
    const XPNavAid glideslope = navaidRow("6 45.5 10.0 330 11030 10 300272.029 IGAA XGAA LI 27R GS");
    const XPNavAid other = navaidRow("6 45.5 10.0 50 10970 10 300269.993 IGCC XGCC NF 27 GS");
    const XPNavAid dme = navaidRow("12 45.5 10.0 320 11030 18 0.000 IGAA XGAA LI 27R DME-ILS");
    // One degree of latitude on a 6371 km sphere, in nautical miles: about 111.19 km / 1.852 ≈
    // 60.04 NM.
    const double nm = 6371 * kPi / 180 / 1.852;

    struct Row {
        const char* what;
        std::vector<XPNavAid> list;
        int locType;
        const char* locIdent;
        const char* gsIdent;
    };
    // The last entry of each kind wins: a standalone localizer followed by the ILS publishes the
    // ILS (type 4), and two glideslopes publish the second one's ident.
    const Row rows[] = {
        {"standalone, then ILS localizer", {standalone, ils}, 4, "IGAA", ""},
        {"ILS localizer, then standalone", {ils, standalone}, 5, "IGBB", ""},
        {"localizer and glideslope", {ils, glideslope}, 4, "IGAA", "IGAA"},
        {"two glideslopes", {glideslope, other}, 0, "", "IGCC"},
        {"other types only", {dme}, 0, "", ""},
        {"empty", {}, 0, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EarthNav::Instance()->onApproach = r.list;
        frame();
        EXPECT_EQ(value("live/app/loc/type"), r.locType);
        EXPECT_EQ(text("live/app/loc/ident"), r.locIdent);
        EXPECT_EQ(text("live/app/gs/ident"), r.gsIdent);
        // A glideslope's type is expected to be 6 whenever one is published, and 0 otherwise.
        EXPECT_EQ(value("live/app/gs/type"), *r.gsIdent ? 6 : 0);
        const bool loc = r.locType != 0;
        const bool gs = *r.gsIdent != 0;
        EXPECT_NEAR(value("live/app/loc/distance"), loc ? nm : 0, 0.01);
        EXPECT_NEAR(value("live/app/gs/distance"), gs ? nm : 0, 0.01);
        // A kind missing from the list must have every number at 0 and every text empty, so
        // nothing is left over from the previous row.
        if (!loc) {
            for (const char* name : {"lat", "lon", "elev", "freq", "range", "bearing_true", "bearing_mag"})
                EXPECT_EQ(value(std::string("live/app/loc/") + name), 0.0) << name;
            for (const char* name : {"airport_icao", "runway", "name"})
                EXPECT_EQ(text(std::string("live/app/loc/") + name), "") << name;
        }
        if (!gs) {
            for (const char* name : {"lat", "lon", "elev", "freq", "range", "bearing_true", "angle"})
                EXPECT_EQ(value(std::string("live/app/gs/") + name), 0.0) << name;
            for (const char* name : {"airport_icao", "runway", "name"})
                EXPECT_EQ(text(std::string("live/app/gs/") + name), "") << name;
        }
    }

    // Every field of both, copied from the records.
    EarthNav::Instance()->onApproach = {ils, glideslope};
    frame();
    EXPECT_FLOAT_EQ(value("live/app/loc/lat"), ils.lat);
    EXPECT_FLOAT_EQ(value("live/app/loc/lon"), ils.lon);
    // Elevation, frequency and range come straight from the record's fields: 320, 11030 and 18.
    EXPECT_EQ(value("live/app/loc/elev"), 320);
    EXPECT_EQ(value("live/app/loc/freq"), 11030);
    EXPECT_EQ(value("live/app/loc/range"), 18);
    EXPECT_FLOAT_EQ(value("live/app/loc/bearing_true"), ils.bearing_true);
    EXPECT_FLOAT_EQ(value("live/app/loc/bearing_mag"), ils.bearing_mag);
    EXPECT_EQ(text("live/app/loc/airport_icao"), "XGAA");
    EXPECT_EQ(text("live/app/loc/runway"), "27R");
    EXPECT_EQ(text("live/app/loc/name"), "ILS-cat-III");
    EXPECT_FLOAT_EQ(value("live/app/gs/lat"), glideslope.lat);
    EXPECT_FLOAT_EQ(value("live/app/gs/lon"), glideslope.lon);
    EXPECT_EQ(value("live/app/gs/elev"), 330);
    EXPECT_EQ(value("live/app/gs/freq"), 11030);
    EXPECT_EQ(value("live/app/gs/range"), 10);
    EXPECT_FLOAT_EQ(value("live/app/gs/bearing_true"), glideslope.bearing_true);
    EXPECT_FLOAT_EQ(value("live/app/gs/angle"), 3.0f);
    EXPECT_EQ(text("live/app/gs/airport_icao"), "XGAA");
    EXPECT_EQ(text("live/app/gs/runway"), "27R");
    EXPECT_EQ(text("live/app/gs/name"), "GS");
}

// A reader that reads a published text in pieces, as some plug-ins do.
TEST_F(CustomDatarefHandlerTest, TextsReadInPiecesWithOffsets) {
    start();
    EarthNav::Instance()->onApproach = {navaidRow("4 45.5 10.0 320 11030 18 97112.029 IGAA XGAA LI 27R ILS-cat-III")};
    frame();
    std::string assembled;
    host().runAs(reader, [&] {
        const XPLMDataRef ref = XPLMFindDataRef("kelvo/glideward/live/app/loc/name");
        char piece[4];
        // Reads four bytes at offsets 0, 4 and 8; "ILS-cat-III" is 11 bytes, so the pieces are 4,
        // 4 and 3, and offset 12 returns 0, which ends the loop.
        for (int offset = 0;; offset += 4) {
            const int n = XPLMGetDatab(ref, piece, offset, 4);
            if (n <= 0) break;
            assembled.append(piece, static_cast<std::size_t>(n));
        }
        // Offset 11 is the text's length, so nothing is returned; a negative offset also returns
        // 0.
        EXPECT_EQ(XPLMGetDatab(ref, piece, 11, 4), 0);
        EXPECT_EQ(XPLMGetDatab(ref, piece, -2, 4), 0);
    });
    EXPECT_EQ(assembled, "ILS-cat-III");
}
