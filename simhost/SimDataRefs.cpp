// The simulator's own datarefs that the plug-in reads, with the types the
// simulator offers them in. Tests and scenarios set their values; the clock
// keeps the time datarefs and the window host the view datarefs current.
#include "simhost/DataRefs.h"
#include "simhost/Modules.h"

namespace simhost::detail {
namespace {

// Short names for the SDK's type flags, which keep the table in columns. They are bit flags, so a
// dataref the simulator offers in two types ORs them: elevation, latitude and longitude are Float
// | Double.
constexpr int Int = xplmType_Int;
constexpr int Float = xplmType_Float;
constexpr int Double = xplmType_Double;
constexpr int FloatArray = xplmType_FloatArray;
constexpr int IntArray = xplmType_IntArray;
constexpr int Data = xplmType_Data;

// One row of the table: the dataref path, the OR of every type the simulator offers it in, whether
// a plug-in may write it, and a size that only array and data datarefs use.
struct SimDataRef {
    const char* name;
    int types;
    bool writable;
    // Scalars carry 0. For example, ENGN_running holds 16 ints, viewport holds 4 ints and acf_ICAO
    // holds 40 bytes.
    int size;  // elements of an array, bytes of data
};

// Rows are sorted by path. The three view datarefs are read-only to plug-ins, yet Windows.cpp sets
// them through setSimulatorInts and setSimulatorFloats whenever the screen size changes or windows
// are reset. sim/graphics/VR/enabled is read there to decide whether a window may go into VR.
constexpr SimDataRef kSimDataRefs[] = {
    // name                                                    types           writable size
    {"sim/aircraft/view/acf_ICAO",                             Data,           false,   40},
    {"sim/aircraft/view/acf_author",                           Data,           false,   500},
    {"sim/cockpit/radios/nav1_freq_hz",                        Int,            true,    0},
    {"sim/cockpit/radios/nav1_hdef_dot",                       Float,          false,   0},
    {"sim/cockpit/radios/nav1_vdef_dot",                       Float,          false,   0},
    {"sim/cockpit2/gauges/indicators/ground_track_mag_pilot",  Float,          false,   0},
    {"sim/flightmodel/engine/ENGN_running",                    IntArray,       true,    16},
    {"sim/flightmodel/failures/onground_any",                  Int,            false,   0},
    {"sim/flightmodel/position/beta",                          Float,          false,   0},
    {"sim/flightmodel/position/elevation",                     Float | Double, false,   0},
    {"sim/flightmodel/position/groundspeed",                   Float,          true,    0},
    {"sim/flightmodel/position/indicated_airspeed",            Float,          true,    0},
    {"sim/flightmodel/position/latitude",                      Float | Double, false,   0},
    {"sim/flightmodel/position/longitude",                     Float | Double, false,   0},
    {"sim/flightmodel/position/magnetic_variation",            Float,          false,   0},
    {"sim/flightmodel/position/phi",                           Float,          true,    0},
    {"sim/flightmodel/position/true_airspeed",                 Float,          true,    0},
    {"sim/flightmodel/position/true_psi",                      Float,          true,    0},
    {"sim/flightmodel/position/true_theta",                    Float,          true,    0},
    {"sim/flightmodel/position/vh_ind_fpm",                    Float,          true,    0},
    {"sim/flightmodel/position/y_agl",                         Float,          false,   0},
    {"sim/flightmodel2/misc/gforce_normal",                    Float,          false,   0},
    {"sim/graphics/VR/enabled",                                Int,            false,   0},
    {"sim/graphics/view/modelview_matrix",                     FloatArray,     false,   16},
    {"sim/graphics/view/projection_matrix",                    FloatArray,     false,   16},
    {"sim/graphics/view/viewport",                             IntArray,       false,   4},
    {"sim/operation/misc/frame_rate_period",                   Float,          false,   0},
    {"sim/time/is_in_replay",                                  Int,            false,   0},
    {"sim/time/total_flight_time_sec",                         Float,          true,    0},
    {"sim/time/total_running_time_sec",                        Float,          false,   0},
    {"sim/time/zulu_time_sec",                                 Float,          true,    0},
    {"sim/weather/wind_direction_degt",                        Float,          true,    0},
    {"sim/weather/wind_speed_kt",                              Float,          true,    0},
};

}  // namespace

// Registers every row with defineSimulatorDataRef in table order. What a second call does with a
// name that is already defined depends on that function.
void defineSimulatorDataRefs() {
    for (const SimDataRef& d : kSimDataRefs) defineSimulatorDataRef(d.name, d.types, d.writable, d.size);
}

}  // namespace simhost::detail
