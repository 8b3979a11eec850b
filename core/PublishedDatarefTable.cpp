/*
 * Holds the plug-in's published datarefs as one constant table, each row a path, a value type and
 * the source that feeds it. Row i is the row whose Published enumerator has value i, so the rows
 * here must follow that enum's order. The localizer's 13 rows start at LocalizerFirst and the
 * glideslope's follow in NavaidValue order, with gs/angle where the localizer has loc/bearing_mag.
 * PublishedValues registers one dataref per row in this order and resets rows by their source, so
 * moving a row changes both where its value is registered and which values reset with it.
 */
#include "core/PublishedDatarefTable.h"

namespace {
// Short aliases keep each row on one line. The type column decides which OwnedDataRef
// PublishedValues builds: Int and Float rows hold numbers, Text rows hold strings.
constexpr PublishedType kInt = PublishedType::Int;
constexpr PublishedType kFloat = PublishedType::Float;
constexpr PublishedType kText = PublishedType::Text;
// The source column groups rows for PublishedValues::reset: for example, all 13 kLocalizer rows
// become 0 or empty together, apart from the Runway rows.
constexpr PublishedSource kAircraft = PublishedSource::Aircraft;
constexpr PublishedSource kFlightPath = PublishedSource::FlightPath;
constexpr PublishedSource kRunway = PublishedSource::Runway;
constexpr PublishedSource kLocalizer = PublishedSource::Localizer;
constexpr PublishedSource kGlideslope = PublishedSource::Glideslope;

// "postion" is how the published pitch against the ground spells it.
constexpr std::array<PublishedDataref, kPublishedCount> kTable = {{
    {"kelvo/glideward/position/altitude_msl_ft", kFloat, kAircraft},
    {"kelvo/glideward/position/groundspeed_kn", kFloat, kAircraft},
    {"kelvo/glideward/position/true_airspeed_kn", kFloat, kAircraft},
    {"kelvo/glideward/position/altitude_agl_ft", kFloat, kAircraft},
    {"kelvo/glideward/wx/wind_speed_kn", kFloat, kAircraft},
    {"kelvo/glideward/position/true_track", kFloat, kAircraft},
    {"kelvo/glideward/position/vertical_speed_agl_fpm", kFloat, kAircraft},
    {"kelvo/glideward/position/vertical_speed_msl_fpm", kFloat, kAircraft},
    {"kelvo/glideward/position/fpa_agl_deg", kFloat, kFlightPath},
    {"kelvo/glideward/position/fpa_msl_deg", kFloat, kFlightPath},
    {"kelvo/glideward/terrain/slope", kFloat, kFlightPath},
    {"kelvo/glideward/postion/pitch_ground", kFloat, kFlightPath},
    {"kelvo/glideward/live/airport/icao", kText, kRunway},
    {"kelvo/glideward/live/runway/detected", kInt, kRunway},
    {"kelvo/glideward/live/runway/hdg_true", kFloat, kRunway},
    {"kelvo/glideward/live/runway/cte", kFloat, kRunway},
    {"kelvo/glideward/live/runway/atd", kFloat, kRunway},
    {"kelvo/glideward/live/runway/name", kText, kRunway},
    {"kelvo/glideward/live/runway/hwc_kn", kFloat, kRunway},
    {"kelvo/glideward/live/runway/cwc_kn", kFloat, kRunway},
    {"kelvo/glideward/live/app/loc/type", kInt, kLocalizer},
    {"kelvo/glideward/live/app/loc/lat", kFloat, kLocalizer},
    {"kelvo/glideward/live/app/loc/lon", kFloat, kLocalizer},
    {"kelvo/glideward/live/app/loc/elev", kInt, kLocalizer},
    {"kelvo/glideward/live/app/loc/freq", kInt, kLocalizer},
    {"kelvo/glideward/live/app/loc/range", kInt, kLocalizer},
    {"kelvo/glideward/live/app/loc/bearing_true", kFloat, kLocalizer},
    {"kelvo/glideward/live/app/loc/bearing_mag", kFloat, kLocalizer},
    {"kelvo/glideward/live/app/loc/ident", kText, kLocalizer},
    {"kelvo/glideward/live/app/loc/airport_icao", kText, kLocalizer},
    {"kelvo/glideward/live/app/loc/runway", kText, kLocalizer},
    {"kelvo/glideward/live/app/loc/name", kText, kLocalizer},
    {"kelvo/glideward/live/app/loc/distance", kFloat, kLocalizer},
    {"kelvo/glideward/live/app/gs/type", kInt, kGlideslope},
    {"kelvo/glideward/live/app/gs/lat", kFloat, kGlideslope},
    {"kelvo/glideward/live/app/gs/lon", kFloat, kGlideslope},
    {"kelvo/glideward/live/app/gs/elev", kInt, kGlideslope},
    {"kelvo/glideward/live/app/gs/freq", kInt, kGlideslope},
    {"kelvo/glideward/live/app/gs/range", kInt, kGlideslope},
    {"kelvo/glideward/live/app/gs/bearing_true", kFloat, kGlideslope},
    {"kelvo/glideward/live/app/gs/angle", kFloat, kGlideslope},
    {"kelvo/glideward/live/app/gs/ident", kText, kGlideslope},
    {"kelvo/glideward/live/app/gs/airport_icao", kText, kGlideslope},
    {"kelvo/glideward/live/app/gs/runway", kText, kGlideslope},
    {"kelvo/glideward/live/app/gs/name", kText, kGlideslope},
    {"kelvo/glideward/live/app/gs/distance", kFloat, kGlideslope},
}};
}  // namespace

// Returns a reference to the single internal table rather than a copy. The array's size is
// kPublishedCount, so one row too many fails to compile. One row too few would still compile,
// leaving the last element value-initialized with a null name.
const std::array<PublishedDataref, kPublishedCount>& publishedDatarefs() { return kTable; }
