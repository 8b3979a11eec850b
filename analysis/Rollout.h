// The rollout after the touchdowns, or the go-around that ended the landing.
#pragma once
#include <nlohmann/json_fwd.hpp>

#include "analysis/ReportFigures.h"
#include "analysis/Timestamp.h"

struct Rollout {
    bool go_around = false;
    Timestamp end;                                 // end of the rollout, or the go-around's sample
    FigureMax pitch{gw::kNotComputed};             // deg, on the ground after the last touchdown
    FigureMax centerline_dist{gw::kNotComputed};   // m, greatest |offset| after the last touchdown
    float rwy_remaining = gw::kNotComputed;        // m of useable runway left at the end
    float roll_dist = gw::kNotComputed;            // m from the first touchdown to the end
    float landing_dist50 = gw::kNotComputed;       // m from the last point above 50 ft to the end

    // "centerline_dist.max" is one key with a dot in it.
    ordered_json to_json() const;
    // Every key required; a timestamp that cannot be read is logged and ignored.
    bool from_json(const ordered_json& j);
};
