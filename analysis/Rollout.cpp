/*
 * Writes a rollout's figures to a JSON object and reads them back, each figure through figureJson
 * and readFigure, and the end through Timestamp's own form.
 */
#include "analysis/Rollout.h"

#include <nlohmann/json.hpp>

#include "core/JsonReader.h"

using gw::figureJson;
using gw::readFigure;

ordered_json Rollout::to_json() const {
    ordered_json j = ordered_json::object();
    j["go_around"] = go_around;
    j["end"] = end.to_json();
    // One flat key with a dot in it, not a nested "centerline_dist" object; from_json reads the
    // same key.
    j["centerline_dist.max"] = figureJson(centerline_dist.max);
    j["roll_dist"] = figureJson(roll_dist);
    j["landing_dist50"] = figureJson(landing_dist50);
    j["rwy_remaining"] = figureJson(rwy_remaining);
    // Pitch, unlike centerline_dist, is nested: operator[] creates the "pitch" object.
    j["pitch"]["max"] = figureJson(pitch.max);
    return j;
}

bool Rollout::from_json(const ordered_json& j) {
    return gw::readJsonLogged(__PRETTY_FUNCTION__, [&] {
        go_around = j.at("go_around").get<bool>();
        end.from_json(j.at("end"));
        centerline_dist.max = readFigure(j, "centerline_dist.max");
        roll_dist = readFigure(j, "roll_dist");
        landing_dist50 = readFigure(j, "landing_dist50");
        rwy_remaining = readFigure(j, "rwy_remaining");
        pitch.max = readFigure(j.at("pitch"), "max");
    });
}
