// The plug-in's 46 published datarefs as another plug-in sees them: names in
// registration order with their types. Written out here on purpose, so that a
// misspelt or reordered name in the handler shows up.
#pragma once
#include <string>
#include <vector>

#include "XPLMDataAccess.h"

namespace published {

// One row of the expected list: the name another plug-in looks up and the XPLM type it expects to
// read it as. The table test compares these rows with the handler's table by position, so a row's
// index matters as much as its contents.
struct Dataref {
    const char* name;
    XPLMDataTypeID type;
};

// Rows follow registration order: the aircraft 1 to 8, the flight path 9 to 12, the runway 13 to
// 20, the localizer 21 to 33 and the glideslope 34 to 46. The two navaid blocks end in the same
// name at each position except the eighth, bearing_mag against angle, so inserting a row shifts
// every later index and breaks both checks.
inline const std::vector<Dataref>& all() {
    // A function-local static, built on the first call and returned by reference on every later
    // one; the names are string literals, so the pointers stay valid for the whole run.
    static const std::vector<Dataref> table = {
        {"kelvo/glideward/position/altitude_msl_ft", xplmType_Float},
        {"kelvo/glideward/position/groundspeed_kn", xplmType_Float},
        {"kelvo/glideward/position/true_airspeed_kn", xplmType_Float},
        {"kelvo/glideward/position/altitude_agl_ft", xplmType_Float},
        {"kelvo/glideward/wx/wind_speed_kn", xplmType_Float},
        {"kelvo/glideward/position/true_track", xplmType_Float},
        {"kelvo/glideward/position/vertical_speed_agl_fpm", xplmType_Float},
        {"kelvo/glideward/position/vertical_speed_msl_fpm", xplmType_Float},
        {"kelvo/glideward/position/fpa_agl_deg", xplmType_Float},
        {"kelvo/glideward/position/fpa_msl_deg", xplmType_Float},
        {"kelvo/glideward/terrain/slope", xplmType_Float},
        {"kelvo/glideward/postion/pitch_ground", xplmType_Float},
        {"kelvo/glideward/live/airport/icao", xplmType_Data},
        {"kelvo/glideward/live/runway/detected", xplmType_Int},
        {"kelvo/glideward/live/runway/hdg_true", xplmType_Float},
        {"kelvo/glideward/live/runway/cte", xplmType_Float},
        {"kelvo/glideward/live/runway/atd", xplmType_Float},
        {"kelvo/glideward/live/runway/name", xplmType_Data},
        {"kelvo/glideward/live/runway/hwc_kn", xplmType_Float},
        {"kelvo/glideward/live/runway/cwc_kn", xplmType_Float},
        {"kelvo/glideward/live/app/loc/type", xplmType_Int},
        {"kelvo/glideward/live/app/loc/lat", xplmType_Float},
        {"kelvo/glideward/live/app/loc/lon", xplmType_Float},
        {"kelvo/glideward/live/app/loc/elev", xplmType_Int},
        {"kelvo/glideward/live/app/loc/freq", xplmType_Int},
        {"kelvo/glideward/live/app/loc/range", xplmType_Int},
        {"kelvo/glideward/live/app/loc/bearing_true", xplmType_Float},
        {"kelvo/glideward/live/app/loc/bearing_mag", xplmType_Float},
        {"kelvo/glideward/live/app/loc/ident", xplmType_Data},
        {"kelvo/glideward/live/app/loc/airport_icao", xplmType_Data},
        {"kelvo/glideward/live/app/loc/runway", xplmType_Data},
        {"kelvo/glideward/live/app/loc/name", xplmType_Data},
        {"kelvo/glideward/live/app/loc/distance", xplmType_Float},
        {"kelvo/glideward/live/app/gs/type", xplmType_Int},
        {"kelvo/glideward/live/app/gs/lat", xplmType_Float},
        {"kelvo/glideward/live/app/gs/lon", xplmType_Float},
        {"kelvo/glideward/live/app/gs/elev", xplmType_Int},
        {"kelvo/glideward/live/app/gs/freq", xplmType_Int},
        {"kelvo/glideward/live/app/gs/range", xplmType_Int},
        {"kelvo/glideward/live/app/gs/bearing_true", xplmType_Float},
        {"kelvo/glideward/live/app/gs/angle", xplmType_Float},
        {"kelvo/glideward/live/app/gs/ident", xplmType_Data},
        {"kelvo/glideward/live/app/gs/airport_icao", xplmType_Data},
        {"kelvo/glideward/live/app/gs/runway", xplmType_Data},
        {"kelvo/glideward/live/app/gs/name", xplmType_Data},
        {"kelvo/glideward/live/app/gs/distance", xplmType_Float},
    };
    return table;
}

// A published text as a reader gets it: the length first, then that many bytes.
inline std::string readText(XPLMDataRef ref) {
    // A first call with a null buffer asks only for the length of the text; the string is sized to
    // that length and filled with zero bytes.
    std::string text(static_cast<std::size_t>(XPLMGetDatab(ref, nullptr, 0, 0)), '\0');
    // The second call copies up to that many bytes, from offset 0, into the string's own buffer;
    // std::string::data() is writable since C++17.
    const int read = XPLMGetDatab(ref, text.data(), 0, static_cast<int>(text.size()));
    // Keeps only the bytes actually read: a length of 4 with 3 bytes read leaves 3 characters, and
    // a count of zero or less leaves an empty string.
    text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    return text;
}

}  // namespace published
