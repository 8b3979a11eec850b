// WGS-84 conversions between latitude/longitude, earth-centred coordinates
// and the tangent plane of one origin.
#include "tools/scenario/Geo.h"

#include <cmath>

namespace scenario {
namespace {

constexpr double kA = 6378137.0;
constexpr double kF = 1.0 / 298.257223563;
constexpr double kE2 = kF * (2.0 - kF);

// Converts geodetic latitude, longitude and height to earth-centred metres. `n` is the
// prime-vertical radius of curvature, the distance along the ellipsoid's normal from the surface
// to the polar axis. The z term uses n(1 - e²) because that normal crosses the axis off the
// centre.
void toEcef(double latDeg, double lonDeg, double height, double out[3]) {
    const double phi = latDeg * kDegToRad;
    const double lam = lonDeg * kDegToRad;
    const double s = std::sin(phi);
    const double n = kA / std::sqrt(1.0 - kE2 * s * s);
    out[0] = (n + height) * std::cos(phi) * std::cos(lam);
    out[1] = (n + height) * std::cos(phi) * std::sin(lam);
    out[2] = (n * (1.0 - kE2) + height) * s;
}

// Inverts toEcef by fixed-point iteration. It starts from the latitude a surface point (h = 0)
// would have at this distance from the axis, then corrects it with each newly derived height. The
// height `h` only steers the iteration and is not returned.
LatLon fromEcef(const double p[3]) {
    const double lon = std::atan2(p[1], p[0]);
    const double r = std::hypot(p[0], p[1]);
    double phi = std::atan2(p[2], r * (1.0 - kE2));
    for (int i = 0; i < 6; ++i) {  // converges to far below a millimetre in three
        const double s = std::sin(phi);
        const double n = kA / std::sqrt(1.0 - kE2 * s * s);
        const double h = r / std::cos(phi) - n;
        phi = std::atan2(p[2], r * (1.0 - kE2 * n / (n + h)));
    }
    return {phi * kRadToDeg, lon * kRadToDeg};
}

// Unit vectors of the local east, north and up directions, in earth-centred coordinates, at a
// geodetic position. Up is the ellipsoid normal, not the direction away from the earth's centre.
void eastNorthUp(double latDeg, double lonDeg, double e[3], double n[3], double u[3]) {
    const double phi = latDeg * kDegToRad;
    const double lam = lonDeg * kDegToRad;
    e[0] = -std::sin(lam);
    e[1] = std::cos(lam);
    e[2] = 0;
    n[0] = -std::sin(phi) * std::cos(lam);
    n[1] = -std::sin(phi) * std::sin(lam);
    n[2] = std::cos(phi);
    u[0] = std::cos(phi) * std::cos(lam);
    u[1] = std::cos(phi) * std::sin(lam);
    u[2] = std::sin(phi);
}

double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

double length(Vec2 a) { return std::hypot(a.e, a.n); }

// Bearings run clockwise from north, so east takes the sine and north the cosine: 90° gives (1,
// 0).
Vec2 unitOfBearing(double degrees) {
    const double r = degrees * kDegToRad;
    return {std::sin(r), std::cos(r)};
}

// atan2 takes (east, north), the reverse of the usual (y, x), to match the clockwise-from-north
// convention.
double bearingOf(Vec2 v) { return wrapDegrees(std::atan2(v.e, v.n) * kRadToDeg); }

// fmod keeps the sign of its input, so both ends need a correction: 190 becomes -170, -190 becomes
// 170, and -180 becomes 180.
double foldDegrees(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

double wrapDegrees(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    // A tiny negative such as -1e-17 plus 360 rounds to exactly 360, which this check maps to 0.
    return d >= 360.0 ? 0.0 : d;
}

LocalFrame::LocalFrame(LatLon origin) : origin_(origin) {
    double o[3];
    // The origin lies on the ellipsoid at height 0, so the plane is tangent to the surface there.
    toEcef(origin.lat, origin.lon, 0.0, o);
    ox_ = o[0];
    oy_ = o[1];
    oz_ = o[2];
    eastNorthUp(origin.lat, origin.lon, ex_, nx_, ux_);
}

Vec2 LocalFrame::toPlane(LatLon position) const {
    double p[3];
    toEcef(position.lat, position.lon, 0.0, p);
    const double d[3] = {p[0] - ox_, p[1] - oy_, p[2] - oz_};
    // The offset's up component is dropped, which makes the plane point an orthographic projection
    // onto the tangent plane.
    return {dot3(d, ex_), dot3(d, nx_)};
}

LatLon LocalFrame::toLatLon(Vec2 point) const {
    // The plane point, dropped along the ellipsoid's normal: its latitude and
    // longitude do not depend on the height it lies above the surface.
    const double p[3] = {ox_ + point.e * ex_[0] + point.n * nx_[0], oy_ + point.e * ex_[1] + point.n * nx_[1],
                         oz_ + point.e * ex_[2] + point.n * nx_[2]};
    return fromEcef(p);
}

double LocalFrame::trueBearingAt(LatLon where, double planeBearing) const {
    const Vec2 u = unitOfBearing(planeBearing);
    // The plane direction as an earth-centred vector, built from the origin's east and north axes.
    const double d[3] = {u.e * ex_[0] + u.n * nx_[0], u.e * ex_[1] + u.n * nx_[1], u.e * ex_[2] + u.n * nx_[2]};
    double e[3], n[3], up[3];
    eastNorthUp(where.lat, where.lon, e, n, up);
    // Re-expressed in the east and north axes at `where`. atan2 ignores the small vertical part
    // the direction picks up away from the origin.
    return wrapDegrees(std::atan2(dot3(d, e), dot3(d, n)) * kRadToDeg);
}

}  // namespace scenario
