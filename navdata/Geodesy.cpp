/*
 * Converts geographic positions to and from a local plane and measures on both: haversine distance
 * and initial great-circle bearing on a sphere, a polyconic projection on the WGS-84 ellipsoid
 * into metres around a reference position, and heading, cross-track and along-track distance on
 * that plane. The functions keep no state. cart_CTE builds on cart_HDG, and cart_ATD builds on
 * both. Plane points are comparable only when toCartesian made them with the same reference.
 */
#include "navdata/Geodesy.h"

#include <algorithm>
#include <cmath>

#include "core/Units.h"

namespace {

using gw::kDegToRad;
using gw::kPi;
// Mean sphere radius in km, which is why W_DIST returns kilometres.
constexpr double kEarthRadiusKm = 6371.0;

// WGS-84 and the meridian-distance series of its eccentricity.
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.0066943799901413165;
constexpr double kEn0 = 0.9983242984313436;
constexpr double kEn1 = 0.005018678421484986;
constexpr double kEn2 = 0.000021002980978867826;
constexpr double kEn3 = 1.0936603392140145e-7;
constexpr double kEn4 = 6.178058818421671e-10;
constexpr double kCosPole = 6.123233995736766e-17;

double radians(double degrees) { return degrees * kPi / 180.0; }

// Rounding can push a cosine or sine a hair outside [-1, 1]; acos/asin would
// then give NaN for what is geometrically 0 or 180 degrees.
double clampUnit(double value) { return std::clamp(value, -1.0, 1.0); }

// A difference of squares that should be >= 0 may come out as -1e-12.
double sqrtNonNegative(double value) { return value > 0.0 ? std::sqrt(value) : 0.0; }

// Meridian distance divided by a.
double meridian(double phi, double s, double c) {
    // A Horner-form polynomial in sin² phi, multiplied by sin·cos and subtracted from the linear
    // term.
    const double s2 = s * s;
    return kEn0 * phi - (s * c) * (kEn1 + s2 * (kEn2 + s2 * (kEn3 + s2 * kEn4)));
}

double distance(const PlanePoint& a, const PlanePoint& b) {
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    return std::sqrt(dx * dx + dy * dy);
}

// Difference of two headings, folded once into [-180, 180].
double foldedDifference(double a, double b) {
    // A single fold is enough for headings in [0, 360], whose difference lies in [-360, 360].
    // Example: a = 350, b = 10 gives 340, which folds to -20.
    double delta = a - b;
    if (delta > 180)
        delta -= 360;
    else if (delta < -180)
        delta += 360;
    return delta;
}

}  // namespace

double W_DIST(const Position& p1, const Position& p2) {
    const double phi1 = radians(p1[0]);
    const double phi2 = radians(p2[0]);
    const double lambda1 = radians(p1[1]);
    const double lambda2 = radians(p2[1]);
    const double sinDLambda = std::sin((lambda1 - lambda2) * 0.5);
    const double sinDPhi = std::sin((phi1 - phi2) * 0.5);
    // h is the haversine of the central angle. Example: two points on the equator 1 degree apart
    // give h = sin²(0.5°), and the result is 2·0.5°·6371 ≈ 111.19 km.
    const double h = sinDLambda * sinDLambda * (std::cos(phi1) * std::cos(phi2)) + sinDPhi * sinDPhi;
    return 2 * std::asin(clampUnit(sqrtNonNegative(h))) * kEarthRadiusKm;
}

double W_HDG_RHUMB(const Position& p1, const Position& p2) {
    const double phi1 = radians(p1[0]);
    const double phi2 = radians(p2[0]);
    const double dLambda = radians(p2[1]) - radians(p1[1]);
    const double theta =
        std::atan2(std::sin(dLambda) * std::cos(phi2),
                   std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    // atan2 returns (-180, 180]; adding 360 and taking fmod maps it to [0, 360). Example: -90
    // becomes 270.
    return std::fmod(theta * 180 / kPi + 360, 360);
}

double nearLongitude(double longitude, double reference) {
    const double difference = longitude - reference;
    // Example: longitude -179 with reference 179 gives a difference of -358, so -179 becomes 181.
    if (difference > 180) return longitude - 360;
    if (difference < -180) return longitude + 360;
    return longitude;
}

namespace wgs84 {

PlanePoint toCartesian(const Position& reference, const Position& position) {
    double phi = position[0] * kDegToRad;
    const double t = std::fabs(phi) - kPi / 2;
    if (t > 1e-12) return {0, 0};
    const double lambda = position[1] * kDegToRad;
    if (std::fabs(lambda) > 10) return {0, 0};

    const double phi0 = reference[0] * kDegToRad;
    const double m0 = meridian(phi0, std::sin(phi0), std::cos(phi0));
    const double dLambda = lambda - reference[1] * kDegToRad;

    double s, c, ms;
    // Within 1e-12 rad of a pole, the latitude is snapped to exactly ±90 degrees.
    if (std::fabs(t) < 1e-12) {
        // At a pole the series needs exact end values.
        phi = phi < 0 ? -kPi / 2 : kPi / 2;
        s = phi < 0 ? -1.0 : 1.0;
        c = kCosPole;
        ms = c / std::sqrt(1 - kE2 * s * s) / s;
    } else {
        // On the equator ms = cot(phi)/√(…) has no finite value, so the limit is used instead: x
        // is the equatorial arc and y is minus the reference's meridian distance.
        if (std::fabs(phi) < 1e-10) return {kA * dLambda, -kA * m0};
        s = std::sin(phi);
        c = std::cos(phi);
        ms = std::fabs(s) > 1e-10 ? c / std::sqrt(1 - kE2 * s * s) / s : 0.0;
    }
    // The parallel is drawn as a circle of radius a·ms, which is N·cot(phi). e is the angle along
    // that circle for the longitude offset, and x and y are taken from its chord.
    const double e = dLambda * s;
    const double x = kA * ms * std::sin(e);
    const double y = kA * (meridian(phi, s, c) - m0 + ms * (1 - std::cos(e)));
    return {x, y};
}

}  // namespace wgs84

double cart_HDG(const PlanePoint& A, const PlanePoint& B) {
    // N lies one unit north of A. The law of cosines on triangle A, B, N gives the angle at A in
    // [0, 180], and a B west of A mirrors it. Example: A = (0, 0), B = (1, 0) gives 90; B = (-1,
    // 0) gives 270.
    const PlanePoint N{A[0], A[1] + 1};
    const double ab = distance(A, B);
    const double an = 1.0;
    const double bn = distance(B, N);
    const double alpha =
        std::acos(clampUnit((ab * ab + an * an - bn * bn) / (2 * an * ab))) * 180 / kPi;
    return A[0] > B[0] ? 360 - alpha : alpha;
}

double cart_CTE(const PlanePoint& B, const PlanePoint& E, const PlanePoint& P) {
    const double dx = E[0] - B[0];
    const double dy = E[1] - B[1];
    // The magnitude is |cross product| / |BE|. Its sign comes from comparing the heading P→B with
    // B→E.
    const double d = std::fabs((P[0] - B[0]) * dy - (P[1] - B[1]) * dx) / std::sqrt(dy * dy + dx * dx);
    const double delta = foldedDifference(cart_HDG(P, B), cart_HDG(B, E));
    // Example: B = (0, 0), E = (0, 100), P = (-10, 50). The heading P→B is about 168.7 and B→E is
    // 0, so delta > 0 and the result is -10: P is west of a northward line.
    return delta > 0 ? -d : d;
}

double cart_ATD(const PlanePoint& B, const PlanePoint& E, const PlanePoint& P) {
    const double c = cart_CTE(B, E, P);
    const double r = distance(P, B);
    // The along-track magnitude follows by Pythagoras from |PB| and the cross-track distance.
    const double d = sqrtNonNegative(r * r - c * c);
    const double delta = foldedDifference(cart_HDG(P, B), cart_HDG(B, E));
    // When P→B points within 90 degrees of B→E, P lies before B. Example: B = (0, 0), E = (0,
    // 100), P = (0, -20) gives -20.
    return std::fabs(delta) < 90 ? -d : d;
}
