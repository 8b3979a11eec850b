// Runway and approach detection as functions of values, over the fixture
// airports and navaids: positions, tracks, headings and NAV1 frequencies in,
// the detected runway, the runway offsets and the tuned navaids out.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "FixtureWorld.h"
#include "navdata/RunwayDetection.h"

namespace {

using fixture::onRunway;

std::optional<OnRunway> detect(const Position& position, double track,
                               const std::vector<Apt_struct>& airports = fixture::world().airports) {
    return findRunway(position, track, airports);
}

std::vector<std::string> tuned(int nav1, float heading,
                               const std::vector<XPNavAid>& navaids = fixture::world().navaids) {
    std::vector<std::string> result;
    for (const XPNavAid& n : tunedNavaids(nav1, heading, navaids))
        result.push_back(n.ident + "/" + std::to_string(n.type));
    return result;
}

// Positions are placed on the sphere of W_DIST; the detection measures on the
// ellipsoid's plane.
double tolerance(double expected) { return 1.5 + std::fabs(expected) * 0.004; }

}  // namespace

// The runway detection's limits, each tried inside and just outside, over
// the whole fixture world: XGAA 09L/27R is 3200 x 45 m, 09L with a 300 m
// displaced threshold.
TEST(RunwayDetection, DetectsTheRunwayLinedUpWithWithinItsLimits) {
    struct Case {
        const char* what;
        const char* runway;  // of XGAA, where the sample is placed
        double along, right, trackOffset;
        const char* detected;  // nullptr: nothing
        double centerline, threshold;
    };
    const Case cases[] = {
        {"rolling on 27R", "27R", 1000, 0, 0, "27R", 0, 1000},
        {"lined up on final, 150 m out", "27R", -150, 0, 0, "27R", 0, -150},
        {"on final, 250 m out", "27R", -250, 0, 0, nullptr, 0, 0},
        {"past the far end by 150 m", "27R", 3200 + 150, 0, 0, "27R", 0, 3350},
        {"past the far end by 250 m", "27R", 3200 + 250, 0, 0, nullptr, 0, 0},
        {"40 m left of the centre line", "27R", 800, -40, 0, "27R", -40, 800},
        {"40 m right of the centre line", "27R", 800, 40, 0, "27R", 40, 800},
        {"46 m left: beside the runway", "27R", 800, -46, 0, nullptr, 0, 0},
        {"track 29.5 degrees off", "27R", 800, 0, 29.5, "27R", 0, 800},
        {"track 30.5 degrees off", "27R", 800, 0, 30.5, nullptr, 0, 0},
        {"track 30.5 degrees off the other way", "27R", 800, 0, -30.5, nullptr, 0, 0},
        {"on the displaced 09L begin point", "09L", 0, 0, 0, nullptr, 0, 0},
        {"09L, 110 m past the begin point", "09L", 110, 0, 0, "09L", 0, -190},
        {"09L, 90 m past the begin point", "09L", 90, 0, 0, nullptr, 0, 0},
        {"09L beyond the threshold", "09L", 1300, 5, 0, "09L", 5, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rwy_struct& rwy = fixture::runway("XGAA", c.runway);
        const Position at = onRunway(rwy, c.along, c.right);
        const double track = rwy.rwyHDG_t + c.trackOffset;
        const std::optional<OnRunway> found = detect(at, track);
        if (c.detected == nullptr) {
            EXPECT_FALSE(found) << "found " << found.value_or(OnRunway{}).runway.begin.name;
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->airport.icao, "XGAA");
        EXPECT_EQ(found->runway.begin.name, c.detected);
        EXPECT_NEAR(found->centerline, c.centerline, tolerance(c.centerline));
        EXPECT_NEAR(found->threshold, c.threshold, tolerance(c.threshold));
        EXPECT_NEAR(found->hdgDiff, -c.trackOffset, 1e-3);
        EXPECT_FLOAT_EQ(found->score, std::fabs(found->centerline) + std::fabs(found->hdgDiff));
        const Position begin{rwy.begin.lat, rwy.begin.lon};
        EXPECT_NEAR(found->distance, W_DIST(at, begin), 1e-3);
        EXPECT_NEAR(found->bearing, W_HDG_RHUMB(at, begin), 0.5);
        // The airport comes with all its runways: three, both directions each.
        EXPECT_EQ(found->airport.runways.size(), 6u);
    }
}

// Rolling on a runway: the reverse direction is rejected by its heading, and of
// two parallel runways the one the aircraft is on wins by the lateral offset.
TEST(RunwayDetection, PrefersTheRunwayUnderTheAircraft) {
    const Rwy_struct& r27L = fixture::runway("XGAA", "27L");
    const std::optional<OnRunway> found = detect(onRunway(r27L, 500, 3), r27L.rwyHDG_t);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->runway.begin.name, "27L");
    EXPECT_NEAR(found->centerline, 3, tolerance(3));

    // The crossing runway 14/32 is out by heading; 09R's heading is 180 off.
    const Rwy_struct& r14 = fixture::runway("XGAA", "14");
    const std::optional<OnRunway> crossing = detect(onRunway(r14, 900), r14.rwyHDG_t);
    ASSERT_TRUE(crossing);
    EXPECT_EQ(crossing->runway.begin.name, "14");
}

// Limits that need exact numbers: a runway made by hand whose begin point and
// heading are exact in single precision.
TEST(RunwayDetection, HeadingAndDistanceLimitsAreInclusiveAsStated) {
    Rwy_struct east;
    east.type = 100;
    east.width = 45;
    east.rwyHDG_t = 90;
    east.begin.name = "09";
    east.begin.lat = 45.5;
    east.begin.lon = 10.0;
    east.begin.disp = 0;
    east.end.name = "27";
    east.end.lat = 45.5;
    east.end.lon = 10.0 + 12000 / (6371000 * std::cos(45.5 * M_PI / 180)) * 180 / M_PI;
    east.total = 12000;  // long enough to reach 10 km past its begin point
    Apt_struct field;
    field.type = 1;
    field.icao = "XTST";
    field.runways = {east};
    const Position begin{45.5, 10.0};

    struct Case {
        double along, track;
        bool detected;
        float hdgDiff;
    };
    const Case cases[] = {
        {500, 90, true, 0},      {500, 60, true, 30},      {500, 120, true, -30},
        {500, 59.5, false, 0},   {500, 120.5, false, 0},   {9900, 90, true, 0},
        {10050, 90, false, 0},   // everything else fits, but the begin point is 10 km away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("along " + std::to_string(c.along) + " track " + std::to_string(c.track));
        const std::optional<OnRunway> found = detect(onRunway(east, c.along), c.track, {field});
        ASSERT_EQ(found.has_value(), c.detected);
        if (found) {
            EXPECT_EQ(found->hdgDiff, c.hdgDiff);
        }
    }

    // A track that is not a number passes the heading test.
    EXPECT_TRUE(detect(onRunway(east, 500), std::nan(""), {field}));

    // Runway heading 355, track 5: the difference is folded to -10.
    Rwy_struct north = east;
    north.rwyHDG_t = 355;
    north.end.lat = 45.51;
    north.end.lon = 10.0;
    field.runways = {north};
    const std::optional<OnRunway> folded = detect(fixture::destination(begin, 0, 300), 5, {field});
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->hdgDiff, -10.0f);

    // Exactly on the begin point: no offsets at all.
    const RunwayPosition at = positionOnRunway(begin, east);
    EXPECT_EQ(at.centerline, 0.0f);
    EXPECT_EQ(at.threshold, 0.0f);
    EXPECT_EQ(at.distance, 0.0f);
}

// On equal scores the first candidate in list order wins; an empty list or
// airports without runways give nothing.
TEST(RunwayDetection, FirstOfEqualCandidatesWinsAndEmptyListsFindNothing) {
    Apt_struct copy = fixture::airport("XGAA");
    copy.icao = "XCPY";
    const Rwy_struct& r27R = fixture::runway("XGAA", "27R");
    const Position at = onRunway(r27R, 600, 2);
    std::optional<OnRunway> found = detect(at, r27R.rwyHDG_t, {fixture::airport("XGAA"), copy});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->airport.icao, "XGAA");
    found = detect(at, r27R.rwyHDG_t, {copy, fixture::airport("XGAA")});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->airport.icao, "XCPY");

    EXPECT_FALSE(detect(at, r27R.rwyHDG_t, {}));
    EXPECT_FALSE(detect(at, r27R.rwyHDG_t, {fixture::airport("XGNR")}));
}

// XGCC's runway 27 ends 600 m west of the antimeridian, so its final approach
// lies on the other side. Offsets measured from there are as on any runway.
TEST(RunwayDetection, MeasuresAcrossTheAntimeridian) {
    const Rwy_struct& r27 = fixture::runway("XGCC", "27");
    const Rwy_struct& r09 = fixture::runway("XGCC", "09");

    const std::optional<OnRunway> rolling = detect(onRunway(r27, 1200, -4), r27.rwyHDG_t);
    ASSERT_TRUE(rolling);
    EXPECT_EQ(rolling->runway.begin.name, "27");
    EXPECT_NEAR(rolling->centerline, -4, tolerance(4));

    // 1.5 km out on final, east of the antimeridian.
    const Position final27 = onRunway(r27, -1500, 10);
    ASSERT_LT(final27[1], -179.9);
    const RunwayPosition out = positionOnRunway(final27, r27);
    EXPECT_NEAR(out.threshold, -1500, tolerance(1500));
    EXPECT_NEAR(out.centerline, 10, tolerance(10));
    EXPECT_NEAR(out.distance, 1.5, 0.01);
    EXPECT_FALSE(detect(final27, r27.rwyHDG_t)) << "too far before the threshold";

    // Rolling out on 09 past its far end (the 27 begin point): accepted up to
    // 200 m beyond; measured on across the meridian.
    const Position past09 = onRunway(r09, r09.total + 150, 0);
    const std::optional<OnRunway> overrun = detect(past09, r09.rwyHDG_t);
    ASSERT_TRUE(overrun);
    EXPECT_EQ(overrun->runway.begin.name, "09");
    EXPECT_NEAR(overrun->threshold, r09.total + 150, tolerance(r09.total + 150));
    EXPECT_NEAR(positionOnRunway(onRunway(r09, r09.total + 800, 0), r09).threshold,
                r09.total + 800, tolerance(r09.total + 800));

    // A runway that begins east of the meridian and lands westwards across it.
    Rwy_struct across = r27;
    across.begin.lat = -16.7;
    across.begin.lon = -179.996;
    across.end.lat = -16.7;
    across.end.lon = 179.98;
    const Position west = onRunway(across, 1000, -6);
    ASSERT_GT(west[1], 179.9);
    const RunwayPosition on = positionOnRunway(west, across);
    EXPECT_NEAR(on.threshold, 1000, tolerance(1000));
    EXPECT_NEAR(on.centerline, -6, tolerance(6));
}

// The single-runway position applies no limit and takes no track.
TEST(RunwayDetection, RunwayPositionHasNoLimits) {
    const Rwy_struct& r09L = fixture::runway("XGAA", "09L");
    const Position at = onRunway(r09L, -5000, 700);
    const RunwayPosition position = positionOnRunway(at, r09L);
    EXPECT_NEAR(position.threshold, -5300, tolerance(5300));
    EXPECT_NEAR(position.centerline, 700, tolerance(700));
    EXPECT_NEAR(position.distance, W_DIST(at, {r09L.begin.lat, r09L.begin.lon}), 1e-3);
    EXPECT_NEAR(position.bearing, W_HDG_RHUMB(at, {r09L.begin.lat, r09L.begin.lon}), 0.5);
    EXPECT_NEAR(rwy_ATD(at, r09L), -5300, tolerance(5300));
    EXPECT_NEAR(rwy_CTE(at, r09L), 700, tolerance(700));
}

// NAV1 against the fixture's navaids: IGAA (LOC 272, GS) and IAGA (LOC 092)
// share 110.30, IGBB is a standalone localizer alone on 108.10, IGCC's LOC
// and GS share 109.70; a DME-ILS on 110.30 is not in the list the database
// keeps, so it is added here.
TEST(RunwayDetection, SelectsTheTunedLocalizerAndGlideslope) {
    std::vector<XPNavAid> navaids = fixture::world().navaids;
    navaids.emplace_back(std::string("12 45.50016229  10.01724053    320 11030  18      0.000 IGAA XGAA LI 27R DME-ILS"));
    struct Case {
        int nav1;
        float heading;
        std::vector<std::string> tuned;
    };
    const Case cases[] = {
        // Two localizers on 110.30: the one pointing away goes, and with it
        // every other navaid more than 85 degrees off.
        {11030, 272, {"IGAA/4", "IGAA/6"}},
        {11030, 95, {"IAGA/4"}},
        {11030, 187.5f, {"IGAA/4", "IGAA/6"}},  // 84.5 off IGAA, 95.5 off IAGA
        {11030, 180, {}},                       // both 88 off
        // One localizer and one glideslope: no heading filter at all.
        {10970, 90, {"IGCC/4", "IGCC/6"}},
        {10810, 40, {"IGBB/5"}},
        {10800, 272, {}},
        {0, 272, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nav1) + " heading " + std::to_string(c.heading));
        EXPECT_EQ(tuned(c.nav1, c.heading, navaids), c.tuned);
    }
    EXPECT_TRUE(tuned(11030, 272, {}).empty());
}

// The filter keeps a navaid exactly 85 degrees off and removes one beyond.
TEST(RunwayDetection, HeadingFilterKeepsExactly85Degrees) {
    XPNavAid a(std::string("4 45.5 10.0 320 11150 18 10.000 IAAA XGAA LI 01 ILS-cat-I"));
    XPNavAid b(std::string("4 45.5 10.0 320 11150 18 190.000 IBBB XGAA LI 19 ILS-cat-I"));
    ASSERT_EQ(a.bearing_true, 10.0f);
    EXPECT_EQ(tuned(11150, 20, {a, b}), std::vector<std::string>{"IAAA/4"});
    EXPECT_EQ(tuned(11150, 95, {a, b}), std::vector<std::string>{"IAAA/4"});
    EXPECT_EQ(tuned(11150, 275, {a, b}), std::vector<std::string>{"IBBB/4"});
    EXPECT_EQ(tuned(11150, 105, {a, b}), std::vector<std::string>{"IBBB/4"});
    EXPECT_TRUE(tuned(11150, 100, {a, b}).empty()) << "90 off both";
    // Heading 355 is 15 off a course of 10 across north.
    EXPECT_EQ(tuned(11150, 355, {a, b}), std::vector<std::string>{"IAAA/4"});
}
