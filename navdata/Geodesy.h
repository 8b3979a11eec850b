// Distances, bearings and local plane coordinates of the navigation data.
// Pure functions: positions are {latitude, longitude} in degrees, plane points
// {x east, y north} in metres on the plane of one reference position.
#pragma once
#include <array>

using Position = std::array<double, 2>;
using PlanePoint = std::array<double, 2>;

// Great-circle distance in km (haversine on a sphere of 6371 km).
double W_DIST(const Position& p1, const Position& p2);

// Initial great-circle bearing from p1 to p2, degrees in [0, 360). Not a rhumb
// line despite its name.
double W_HDG_RHUMB(const Position& p1, const Position& p2);

// A longitude moved by a whole turn to within 180 degrees of the reference,
// so that two positions on either side of the antimeridian project next to
// each other on the reference's plane.
double nearLongitude(double longitude, double reference);

namespace wgs84 {
// Polyconic projection on WGS-84 around `reference`; {0, 0} for a position it
// cannot project (latitude beyond a pole, longitude beyond 10 radians).
PlanePoint toCartesian(const Position& reference, const Position& position);
}  // namespace wgs84

// Heading from A to B, degrees in [0, 360]; equal points give NaN.
double cart_HDG(const PlanePoint& A, const PlanePoint& B);

// Signed distance of P from the line B→E, metres; negative left of it.
double cart_CTE(const PlanePoint& B, const PlanePoint& E, const PlanePoint& P);

// Signed distance of P along B→E from B, metres; negative before B.
double cart_ATD(const PlanePoint& B, const PlanePoint& E, const PlanePoint& P);
