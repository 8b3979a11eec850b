/*
 * Publishes the 13 datarefs of one approach navaid under the localizer's or the glideslope's
 * prefix. publish copies a tuned navaid's fields and its distance into them, and reset zeroes the
 * numbers and empties the texts.
 */
#include "core/PublishedNavaid.h"

#include "navdata/XPNavAid.h"

namespace {
// For example, Glideslope with "angle" gives "kelvo/glideward/live/app/gs/angle", matching that
// navaid's row in the published table.
std::string path(PublishedNavaid::Kind kind, const char* value) {
    const char* prefix = kind == PublishedNavaid::Kind::Localizer ? "kelvo/glideward/live/app/loc/"
                                                                   : "kelvo/glideward/live/app/gs/";
    return std::string(prefix) + value;
}
}  // namespace

// Members are initialized in declaration order, so the datarefs are registered in the order the
// class declares them, from type to distance.
PublishedNavaid::PublishedNavaid(Kind kind)
    : kind(kind),
      type(path(kind, "type")),
      lat(path(kind, "lat")),
      lon(path(kind, "lon")),
      elev(path(kind, "elev")),
      freq(path(kind, "freq")),
      range(path(kind, "range")),
      bearingTrue(path(kind, "bearing_true")),
      bearingMagOrAngle(path(kind, kind == Kind::Localizer ? "bearing_mag" : "angle")),
      ident(path(kind, "ident")),
      airportIcao(path(kind, "airport_icao")),
      runway(path(kind, "runway")),
      name(path(kind, "name")),
      distance(path(kind, "distance")) {}

void PublishedNavaid::publish(const XPNavAid& navaid, float distanceNm) {
    type.value = navaid.type;
    lat.value = navaid.lat;
    lon.value = navaid.lon;
    elev.value = navaid.elev;
    freq.value = navaid.freq;
    range.value = navaid.range;
    bearingTrue.value = navaid.bearing_true;
    // The eighth value comes from a different field for each kind: bearing_mag for the localizer,
    // gs_angle for the glideslope.
    bearingMagOrAngle.value = kind == Kind::Localizer ? navaid.bearing_mag : navaid.gs_angle;
    ident.value = navaid.ident;
    airportIcao.value = navaid.icao;
    runway.value = navaid.runway;
    name.value = navaid.name;
    distance.value = distanceNm;
}

// Text values are emptied with clear() rather than assigned 0.
void PublishedNavaid::reset() {
    type.value = 0;
    lat.value = 0;
    lon.value = 0;
    elev.value = 0;
    freq.value = 0;
    range.value = 0;
    bearingTrue.value = 0;
    bearingMagOrAngle.value = 0;
    ident.value.clear();
    airportIcao.value.clear();
    runway.value.clear();
    name.value.clear();
    distance.value = 0;
}
