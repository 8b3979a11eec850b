// The nearby searches: airports and navaids inside a box of 0.3 degrees of
// latitude and longitude around a position. The box is neither scaled by
// latitude nor wrapped at 180 degrees of longitude.
#pragma once
#include <vector>

#include "navdata/NavRecords.h"
#include "navdata/XPNavAid.h"

bool isNearby(double lat, double lon, double searchLat, double searchLon);

// Copies of the airports whose first runway's landing end lies in the box, in
// list order; airports without runways are never near.
std::vector<Apt_struct> findNearbyAirports(const std::vector<Apt_struct>& airports, double searchLat,
                                           double searchLon);

// Copies of the navaids in the box, in list order.
std::vector<XPNavAid> findNearbyNavaids(const std::vector<XPNavAid>& navaids, double searchLat,
                                        double searchLon);
