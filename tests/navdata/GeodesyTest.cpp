// Distances, bearings, plane projection and plane offsets against known values.
#include <gtest/gtest.h>

#include <cmath>

#include "navdata/Geodesy.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreeKm = 6371.0 * kPi / 180.0;  // one degree of a great circle
constexpr double kA = 6378137.0;
}  // namespace

TEST(GeodesyDistance, KnownDistances) {
    struct Case {
        const char* what;
        Position p1, p2;
        double km;
    };
    const Case cases[] = {
        {"same point", {45.5, 9.98}, {45.5, 9.98}, 0.0},
        {"one degree of latitude", {45.0, 7.0}, {46.0, 7.0}, kDegreeKm},
        {"one degree along the equator", {0.0, 10.0}, {0.0, 11.0}, kDegreeKm},
        {"across the antimeridian", {0.0, 179.5}, {0.0, -179.5}, kDegreeKm},
        {"over the north pole", {89.5, 0.0}, {89.5, 180.0}, kDegreeKm},
        {"pole to equator", {90.0, 0.0}, {0.0, 123.0}, 90 * kDegreeKm},
        {"antipodes", {0.0, 0.0}, {0.0, 180.0}, 180 * kDegreeKm},
        {"antipodes off the equator", {45.0, 10.0}, {-45.0, -170.0}, 180 * kDegreeKm},
        {"antipodes at a slant", {33.3, 10.0}, {-33.3, -170.0}, 180 * kDegreeKm},
    };
    for (const Case& c : cases) EXPECT_NEAR(W_DIST(c.p1, c.p2), c.km, 1e-6) << c.what;
}

TEST(GeodesyDistance, AntipodesNeverGiveNaN) {
    // h rounds above 1 for many (nearly) antipodal points.
    const Position known[][2] = {
        {{64.15210195141603, 176.75627215277348}, {-64.15210195241603, -3.2437278472265234}},
        {{-21.9951415857726, 31.09503506975986}, {21.9951415847726, -148.90496493024014}},
        {{-86.39047974517212, 41.687258870252435}, {86.39047974417211, -138.31274112974756}},
    };
    for (const auto& pair : known) EXPECT_NEAR(W_DIST(pair[0], pair[1]), 180 * kDegreeKm, 1e-3);
    for (double lat = -89.0; lat <= 89.0; lat += 0.0731) {
        for (double lon = -179.0; lon <= 179.0; lon += 7.3) {
            const double d = W_DIST({lat, lon}, {-lat - 1e-9, lon > 0 ? lon - 180 : lon + 180});
            ASSERT_FALSE(std::isnan(d)) << lat << " " << lon;
            ASSERT_NEAR(d, 180 * kDegreeKm, 1e-3);  // asin is ill-conditioned there
        }
    }
}

TEST(GeodesyBearing, KnownBearings) {
    struct Case {
        const char* what;
        Position p1, p2;
        double degrees;
    };
    const Case cases[] = {
        {"east", {0, 0}, {0, 1}, 90},
        {"north", {0, 0}, {1, 0}, 0},
        {"south", {0, 0}, {-1, 0}, 180},
        {"west", {0, 0}, {0, -1}, 270},
        {"east across the antimeridian", {0, 179.5}, {0, -179.5}, 90},
        {"west across the antimeridian", {-16.7, -179.98}, {-16.7, 179.99}, 269.9957},
        {"over the north pole", {89.5, 0}, {89.5, 180}, 0},
        {"from the south pole", {-90, 0}, {-89, 0}, 0},
        {"a hair west of north", {0, 0}, {1, -1e-20}, 0},
    };
    for (const Case& c : cases) {
        const double b = W_HDG_RHUMB(c.p1, c.p2);
        EXPECT_NEAR(b, c.degrees, 1e-3) << c.what;
        EXPECT_GE(b, 0.0) << c.what;
        EXPECT_LT(b, 360.0) << c.what;
    }
}

TEST(GeodesyBearing, RunwayLengthAndHeadingFromItsEnds) {
    // The ends of XGAA 09L/27R in the fixtures: 3200 m at 092 degrees true.
    const Position end09L{45.50000000, 9.98000000};
    const Position end27R{45.49898831, 10.02103276};
    EXPECT_NEAR(W_DIST(end09L, end27R) * 1000, 3200.0, 0.5);
    EXPECT_NEAR(W_HDG_RHUMB(end09L, end27R), 92.0, 1e-3);
    EXPECT_NEAR(W_HDG_RHUMB(end27R, end09L), 272.03, 1e-2);  // the great circle turns
}

TEST(GeodesyProjection, OutOfRangePositionsProjectToTheOrigin) {
    const Position reference{45, 7};
    for (const Position& p : {Position{90.5, 7}, Position{-90.5, 7}, Position{45, 600}, Position{45, -600}}) {
        const PlanePoint q = wgs84::toCartesian(reference, p);
        EXPECT_EQ(q[0], 0.0);
        EXPECT_EQ(q[1], 0.0);
    }
    // 500 degrees is under 10 radians and is projected.
    const PlanePoint far = wgs84::toCartesian(reference, {45, 500});
    EXPECT_NE(far[0], 0.0);
}

TEST(GeodesyProjection, ReferenceIsTheOrigin) {
    for (const Position& r : {Position{45, 7}, Position{0, 0}, Position{-33.9, 151.2}, Position{89.99, -120},
                              Position{90, 0}, Position{-16.7, 179.99}}) {
        const PlanePoint q = wgs84::toCartesian(r, r);
        EXPECT_NEAR(q[0], 0.0, 1e-6) << r[0] << " " << r[1];
        EXPECT_NEAR(q[1], 0.0, 1e-6) << r[0] << " " << r[1];
    }
}

TEST(GeodesyProjection, SmallOffsetsMatchTheEllipsoid) {
    const Position reference{45, 7};
    // 0.01 degree of latitude at 45 degrees: the WGS-84 meridian arc, 1111.4 m.
    const PlanePoint north = wgs84::toCartesian(reference, {45.01, 7});
    EXPECT_NEAR(north[0], 0.0, 1e-9);
    EXPECT_NEAR(north[1], 1111.4, 0.5);
    // 0.01 degree of longitude: the parallel's radius N cos(45), 788.5 m, and the
    // parallel curving away from the meridian's tangent plane.
    const PlanePoint east = wgs84::toCartesian(reference, {45, 7.01});
    EXPECT_NEAR(east[0], 788.5, 0.5);
    EXPECT_GT(east[1], 0.0);
    EXPECT_LT(east[1], 0.1);
}

TEST(GeodesyProjection, EquatorAndPoles) {
    // On the equator with a reference off it: x = a * dLambda, y = -a * m0.
    const PlanePoint q = wgs84::toCartesian({10, 0}, {0, 1});
    EXPECT_NEAR(q[0], kA * kPi / 180, 1e-6);
    EXPECT_NEAR(q[1], -1105854.8, 1.0);  // the meridian arc from 0 to 10 degrees, negated

    // At a pole every longitude is the same point, 0.1 degree of meridian north.
    for (double lon : {0.0, 90.0, -135.0}) {
        const PlanePoint pole = wgs84::toCartesian({89.9, 0}, {90, lon});
        EXPECT_NEAR(pole[0], 0.0, 1e-6) << lon;
        EXPECT_NEAR(pole[1], 11169.6, 1.0) << lon;
    }
}

TEST(GeodesyPlane, HeadingsOfTheCardinalPoints) {
    const PlanePoint a{100, 200};
    EXPECT_NEAR(cart_HDG(a, {100, 300}), 0, 1e-9);
    EXPECT_NEAR(cart_HDG(a, {200, 200}), 90, 1e-9);
    EXPECT_NEAR(cart_HDG(a, {100, 100}), 180, 1e-9);
    EXPECT_NEAR(cart_HDG(a, {0, 200}), 270, 1e-9);
    EXPECT_NEAR(cart_HDG(a, {200, 300}), 45, 1e-9);
    EXPECT_TRUE(std::isnan(cart_HDG(a, a)));
}

TEST(GeodesyPlane, DueNorthOrSouthNeverGivesNaN) {
    // For points straight north or south the cosine rounds past 1 about half
    // the time; a north-south runway projects exactly like that.
    const PlanePoint a{7739.111698657263, -4367.565960766684};
    for (double dy = 1000; dy < 1e6; dy *= 1.37) {
        const double north = cart_HDG(a, {a[0], a[1] + dy});
        const double south = cart_HDG(a, {a[0], a[1] - dy});
        ASSERT_FALSE(std::isnan(north)) << dy;
        ASSERT_FALSE(std::isnan(south)) << dy;
        EXPECT_NEAR(north, 0.0, 1e-3) << dy;
        EXPECT_NEAR(south, 180.0, 1e-3) << dy;
    }
}

TEST(GeodesyPlane, CrossAndAlongTrack) {
    const PlanePoint b{0, 0}, e{0, 1000};
    EXPECT_NEAR(cart_CTE(b, e, {-50, 500}), -50, 1e-9);
    EXPECT_NEAR(cart_CTE(b, e, {50, 500}), 50, 1e-9);
    EXPECT_NEAR(cart_ATD(b, e, {0, -300}), -300, 1e-9);
    EXPECT_NEAR(cart_ATD(b, e, {0, 300}), 300, 1e-9);
    // Left stays left on a runway pointing south-west and behind it.
    const PlanePoint b2{1000, 1000}, e2{0, 0};
    EXPECT_NEAR(cart_CTE(b2, e2, {600, 400}), -std::sqrt(2.0) * 100, 1e-9);
    EXPECT_NEAR(cart_ATD(b2, e2, {1100, 1100}), -std::sqrt(2.0) * 100, 1e-9);
    // P on B: both magnitudes 0, positive zero.
    EXPECT_EQ(cart_CTE(b, e, b), 0.0);
    EXPECT_FALSE(std::signbit(cart_CTE(b, e, b)));
    EXPECT_EQ(cart_ATD(b, e, b), 0.0);
    EXPECT_FALSE(std::signbit(cart_ATD(b, e, b)));
}

TEST(GeodesyPlane, AbeamTheBeginPointIsZeroNotNaN) {
    // r² - c² rounds below zero for many points abeam B.
    const PlanePoint b{-123.456, 789.012};
    for (double t = 0.05; t < 2 * kPi; t += 0.1) {
        const PlanePoint e{b[0] + 3000 * std::sin(t), b[1] + 3000 * std::cos(t)};
        for (double k = -100; k <= 100; k += 3.3) {
            const PlanePoint p{b[0] + k * std::cos(t), b[1] - k * std::sin(t)};
            const double atd = cart_ATD(b, e, p);
            ASSERT_FALSE(std::isnan(atd)) << t << " " << k;
            ASSERT_NEAR(atd, 0.0, 1e-4);
        }
    }
}

TEST(GeodesyLongitude, MovedAcrossTheAntimeridianOnly) {
    struct Case {
        double longitude, reference, expected;
    };
    const Case cases[] = {
        {-179.99, 179.99, 180.01},  {179.99, -179.99, -180.01}, {10.0, 12.0, 10.0},
        {-170.0, 10.0, -170.0},     {-171.0, 10.0, 189.0},      {180.0, 0.0, 180.0},
        {180.0, -0.5, -180.0},      {-180.0, 180.0, 180.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(nearLongitude(c.longitude, c.reference), c.expected, 1e-9) << c.longitude << " near " << c.reference;
}
