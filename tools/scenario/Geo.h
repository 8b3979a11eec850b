// Geometry of the scenario flights on the WGS-84 ellipsoid: a local tangent
// plane (east, north) around one point, exact to millimetres over an airport
// and to well under a metre at ten nautical miles. Independent of the
// plug-in's own geodesy, so the truth it yields is a second opinion.
#pragma once
#include "core/Units.h"

namespace scenario {

struct LatLon {
    double lat = 0;  // degrees, north positive
    double lon = 0;  // degrees, east positive
};

// A plane vector or point in metres: east, north.
struct Vec2 {
    double e = 0;
    double n = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.e + b.e, a.n + b.n}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.e - b.e, a.n - b.n}; }
inline Vec2 operator*(double k, Vec2 a) { return {k * a.e, k * a.n}; }
inline double dot(Vec2 a, Vec2 b) { return a.e * b.e + a.n * b.n; }
double length(Vec2 a);

// Unit vector of a bearing (degrees clockwise from north) and back.
Vec2 unitOfBearing(double degrees);
double bearingOf(Vec2 v);  // degrees in [0, 360)

// Folds an angle in degrees into (-180, 180].
double foldDegrees(double degrees);
// Folds an angle in degrees into [0, 360).
double wrapDegrees(double degrees);

// The plug-in's units, under the names the scenario code uses.
using gw::kDegToRad;
using gw::kFeetPerMetre;
using gw::kMetresPerFoot;
using gw::kPi;
using gw::kRadToDeg;
constexpr double kKnotsPerMps = gw::kKnotsPerMetrePerSecond;
constexpr double kMpsPerKnot = gw::kMetresPerSecondPerKnot;
constexpr double kMetresPerNm = gw::kMetresPerNauticalMile;
constexpr double kGravity = 9.80665;

// The tangent plane of the ellipsoid at an origin.
class LocalFrame {
public:
    explicit LocalFrame(LatLon origin);

    LatLon origin() const { return origin_; }
    Vec2 toPlane(LatLon position) const;
    LatLon toLatLon(Vec2 point) const;
    // A direction given as a bearing on the plane, expressed as a true bearing
    // at `where` (they differ by the meridians' convergence away from the origin).
    double trueBearingAt(LatLon where, double planeBearing) const;

private:
    LatLon origin_;
    double ox_, oy_, oz_;           // origin, earth-centred
    double ex_[3], nx_[3], ux_[3];  // east, north and up at the origin
};

}  // namespace scenario
