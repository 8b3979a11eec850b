// The plug-in's published datarefs by full name. Only the names live here: the
// values are read from the plug-in through the host every frame.
#include "tools/fly/PublishedDataRefs.h"

namespace fly {

// Every call returns the same vector. A caller may keep the reference, since a function-local
// static lives until the program ends.
const std::vector<std::string>& publishedDataRefNames() {
    // The vector is built on the first call only, and C++ runs that initialisation once even when
    // callers run concurrently. HostValues.cpp spells several of these names out itself (the
    // airport, runway, localizer and glide slope ones), so renaming one here does not change what
    // it reads.
    static const std::vector<std::string> names = {
        "kelvo/glideward/position/altitude_msl_ft",
        "kelvo/glideward/position/groundspeed_kn",
        "kelvo/glideward/position/true_airspeed_kn",
        "kelvo/glideward/position/altitude_agl_ft",
        "kelvo/glideward/wx/wind_speed_kn",
        "kelvo/glideward/position/true_track",
        "kelvo/glideward/position/vertical_speed_agl_fpm",
        "kelvo/glideward/position/vertical_speed_msl_fpm",
        "kelvo/glideward/position/fpa_agl_deg",
        "kelvo/glideward/position/fpa_msl_deg",
        "kelvo/glideward/terrain/slope",
        "kelvo/glideward/postion/pitch_ground",
        "kelvo/glideward/live/airport/icao",
        "kelvo/glideward/live/runway/detected",
        "kelvo/glideward/live/runway/hdg_true",
        "kelvo/glideward/live/runway/cte",
        "kelvo/glideward/live/runway/atd",
        "kelvo/glideward/live/runway/name",
        "kelvo/glideward/live/runway/hwc_kn",
        "kelvo/glideward/live/runway/cwc_kn",
        "kelvo/glideward/live/app/loc/type",
        "kelvo/glideward/live/app/loc/lat",
        "kelvo/glideward/live/app/loc/lon",
        "kelvo/glideward/live/app/loc/elev",
        "kelvo/glideward/live/app/loc/freq",
        "kelvo/glideward/live/app/loc/range",
        "kelvo/glideward/live/app/loc/bearing_true",
        "kelvo/glideward/live/app/loc/bearing_mag",
        "kelvo/glideward/live/app/loc/ident",
        "kelvo/glideward/live/app/loc/airport_icao",
        "kelvo/glideward/live/app/loc/runway",
        "kelvo/glideward/live/app/loc/name",
        "kelvo/glideward/live/app/loc/distance",
        "kelvo/glideward/live/app/gs/type",
        "kelvo/glideward/live/app/gs/lat",
        "kelvo/glideward/live/app/gs/lon",
        "kelvo/glideward/live/app/gs/elev",
        "kelvo/glideward/live/app/gs/freq",
        "kelvo/glideward/live/app/gs/range",
        "kelvo/glideward/live/app/gs/bearing_true",
        "kelvo/glideward/live/app/gs/angle",
        "kelvo/glideward/live/app/gs/ident",
        "kelvo/glideward/live/app/gs/airport_icao",
        "kelvo/glideward/live/app/gs/runway",
        "kelvo/glideward/live/app/gs/name",
        "kelvo/glideward/live/app/gs/distance",
    };
    // The 46 names keep the order written above. Adding, removing or moving one shifts the
    // position of every name after it, and of any column that relies on that position.
    return names;
}

}  // namespace fly
