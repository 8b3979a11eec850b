// One ground contact of a landing, and the summary of all contacts.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "analysis/ReportFigures.h"
#include "analysis/Timestamp.h"

struct Touchdown {
    Timestamp timestamp;
    float kias = gw::kNotComputed;                  // kn
    float centerline_dist = gw::kNotComputed;       // m, negative left of the centre line
    float threshold_dist = gw::kNotComputed;        // m past the landing threshold
    float fpm_agl = gw::kLeastNotComputed;          // ft/min, most negative within 1.5 s
    float g_vertical = gw::kNotComputed;            // g, greatest within 1.5 s
    float bank = gw::kNotComputed;                  // deg
    float wind_dir = gw::kNotComputed;              // deg true
    float wind_kn = gw::kNotComputed;               // kn
    float pitch_gnd = 0;                            // deg relative to the ground
    float crab = 0;                                 // deg
    float elevation = gw::kNotComputed;             // ft

    ordered_json to_json() const;
    // Every key is required except "kias" (default 0); a timestamp that cannot
    // be read is logged and leaves the timestamp as it was.
    bool from_json(const ordered_json& j);
};

// Built from the touchdowns, never read from a file.
struct Touchdown_combined {
    int touchdown_count = 0;
    FigureMax centerline_dist{gw::kNotComputed};  // greatest |centerline_dist|
    FigureRange threshold_dist{gw::kLeastNotComputed, gw::kNotComputed};
    FigureRange kias{gw::kLeastNotComputed, gw::kNotComputed};
    FigureMax fpm_agl{gw::kLeastNotComputed};     // most negative fpm_agl
    FigureMax g_vertical{gw::kNotComputed};
    FigureMax bank{gw::kNotComputed};             // greatest |bank|
    FigureRange pitch{gw::kLeastNotComputed, gw::kNotComputed};
    FigureMax crab{gw::kNotComputed};             // greatest |crab|
    float elevation = gw::kNotComputed;           // the first touchdown's

    // Adds the touchdowns to this summary: a value replaces the current one
    // only when it is strictly beyond it (so a NaN never does), and the count
    // grows by their number. An empty list changes nothing.
    void from_vector(std::vector<Touchdown> touchdowns);
    ordered_json to_json() const;
};
