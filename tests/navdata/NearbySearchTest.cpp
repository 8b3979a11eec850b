// The 0.3-degree box of the nearby searches.
#include <gtest/gtest.h>

#include "navdata/Geodesy.h"
#include "navdata/NearbySearch.h"

namespace {

// Builds an airport of type 1 with one runway per given position, each runway only having its
// begin point set; an empty list gives an airport with no runway at all.
Apt_struct airportAt(const char* icao, std::vector<Position> runwayBegins) {
    Apt_struct a;
    a.type = 1;
    a.icao = icao;
    for (const Position& p : runwayBegins) {
        Rwy_struct r;
        r.begin.lat = p[0];
        r.begin.lon = p[1];
        a.runways.push_back(r);
    }
    return a;
}

// Builds a type 4 navaid with only its type, ident and position set, since the navaid search looks
// at nothing else.
XPNavAid navaidAt(const char* ident, float lat, float lon) {
    XPNavAid n;
    n.type = 4;
    n.ident = ident;
    n.lat = lat;
    n.lon = lon;
    return n;
}

// Keeps the codes in the order the search returns them, so the comparisons below also check that
// the result follows the input order.
std::vector<std::string> codes(const std::vector<Apt_struct>& airports) {
    std::vector<std::string> result;
    for (const auto& a : airports) result.push_back(a.icao);
    return result;
}

}  // namespace

TEST(NearbySearch, AirportsInsideTheBox) {
    // Around 0/0 the differences are exact: 0.3 itself lies outside.
    const double lat = 0.0, lon = 0.0;
    const std::vector<Apt_struct> airports{
        airportAt("NE29", {{lat + 0.29, lon + 0.29}}),
        airportAt("SW29", {{lat - 0.29, lon - 0.29}}),
        airportAt("N030", {{lat + 0.3, lon}}),
        airportAt("W030", {{lat, lon - 0.3}}),
        airportAt("NONE", {}),
        // Placed by its first runway alone.
        airportAt("FRST", {{lat + 1, lon}, {lat, lon}}),
        airportAt("SCND", {{lat, lon}, {lat + 1, lon}}),
    };
    // NE29 and SW29 are 0.29 off on both axes and are kept, while N030 and W030 are exactly 0.3
    // off and are dropped, so the bound is strict. NONE has no runway to place it and is dropped.
    // FRST is dropped because its first runway lies 1 degree north, even though its second runway
    // sits on the centre.
    EXPECT_EQ(codes(findNearbyAirports(airports, lat, lon)), (std::vector<std::string>{"NE29", "SW29", "SCND"}));
    // Longitude is not scaled by latitude: 0.29 degrees east at 70 N is 11 km.
    EXPECT_EQ(codes(findNearbyAirports({airportAt("FARE", {{70.0, 10.29}})}, 70.0, 10.0)),
              std::vector<std::string>{"FARE"});
    // An empty airport list gives an empty result rather than failing.
    EXPECT_TRUE(findNearbyAirports({}, lat, lon).empty());
}

TEST(NearbySearch, NoWrapAtTheAntimeridian) {
    const std::vector<Apt_struct> airports{airportAt("EAST", {{-16.7, 179.99}}), airportAt("WEST", {{-16.7, -179.99}})};
    // From 179.9, EAST is 0.09 away in longitude, but WEST's plain difference is 359.89, so only
    // the airport on the same side is found.
    EXPECT_EQ(codes(findNearbyAirports(airports, -16.7, 179.9)), std::vector<std::string>{"EAST"});
    EXPECT_EQ(codes(findNearbyAirports(airports, -16.7, -179.9)), std::vector<std::string>{"WEST"});
}

TEST(NearbySearch, NavaidsByTheirOwnPosition) {
    const std::vector<XPNavAid> navaids{navaidAt("IN", 45.2f, 10.2f), navaidAt("OUT", 45.31f, 10.0f),
                                        navaidAt("EDGE", 45.0f, 9.71f)};
    std::vector<std::string> idents;
    // IN is 0.2 off on both axes. EDGE is 0.29 west and inside. OUT is 0.31 north and outside.
    for (const auto& n : findNearbyNavaids(navaids, 45.0, 10.0)) idents.push_back(n.ident);
    EXPECT_EQ(idents, (std::vector<std::string>{"IN", "EDGE"}));
}
