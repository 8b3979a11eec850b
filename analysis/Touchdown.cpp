/*
 * Turns one touchdown's figures to and from JSON under the same field names, and folds a landing's
 * touchdowns into combined bounds. Most figures go through figureJson and readFigure, while kias
 * is optional and read as a float. Touchdown_combined::from_vector moves each running bound with
 * raiseTo and lowerTo, takes the first touchdown's elevation and adds to the count. A second call
 * therefore widens the same bounds.
 */
#include "analysis/Touchdown.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/JsonReader.h"

using gw::figureJson;
using gw::readFigure;

ordered_json Touchdown::to_json() const {
    ordered_json j = ordered_json::object();
    j["timestamp"] = timestamp.to_json();
    j["centerline_dist"] = figureJson(centerline_dist);
    j["threshold_dist"] = figureJson(threshold_dist);
    j["fpm_agl"] = figureJson(fpm_agl);
    j["g_vertical"] = figureJson(g_vertical);
    j["pitch_gnd"] = figureJson(pitch_gnd);
    j["bank"] = figureJson(bank);
    j["crab"] = figureJson(crab);
    j["kias"] = figureJson(kias);
    j["wind_dir"] = figureJson(wind_dir);
    j["wind_kn"] = figureJson(wind_kn);
    j["elevation"] = figureJson(elevation);
    return j;
}

bool Touchdown::from_json(const ordered_json& j) {
    return gw::readJsonLogged(__PRETTY_FUNCTION__, [&] {
        timestamp.from_json(j.at("timestamp"));
        centerline_dist = readFigure(j, "centerline_dist");
        threshold_dist = readFigure(j, "threshold_dist");
        fpm_agl = readFigure(j, "fpm_agl");
        g_vertical = readFigure(j, "g_vertical");
        pitch_gnd = readFigure(j, "pitch_gnd");
        bank = readFigure(j, "bank");
        crab = readFigure(j, "crab");
        // Kept with its fraction, so that a report saved again holds what its file held.
        const auto speed = j.find("kias");
        // A report without kias reads it as 0.
        kias = speed == j.end() ? 0.0f : gw::jsonToFloat(*speed);
        wind_dir = readFigure(j, "wind_dir");
        wind_kn = readFigure(j, "wind_kn");
        elevation = readFigure(j, "elevation");
    });
}

namespace {
// Comparisons with NaN are false, so a NaN value never replaces a bound.
void raiseTo(float& greatest, float value) {
    if (value > greatest) greatest = value;
}
void lowerTo(float& least, float value) {
    if (value < least) least = value;
}
}  // namespace

void Touchdown_combined::from_vector(std::vector<Touchdown> touchdowns) {
    // An empty list leaves every bound, the elevation and the count unchanged.
    if (touchdowns.empty()) return;
    elevation = touchdowns.front().elevation;
    for (const Touchdown& t : touchdowns) {
        // Centre-line distance, bank and crab are combined by magnitude, so -12 and 8 give 12.
        raiseTo(centerline_dist.max, std::fabs(t.centerline_dist));
        lowerTo(threshold_dist.min, t.threshold_dist);
        raiseTo(threshold_dist.max, t.threshold_dist);
        lowerTo(kias.min, t.kias);
        raiseTo(kias.max, t.kias);
        // Sink rates are negative, so this bound keeps the most negative value, e.g. -180 and -240
        // give -240.
        lowerTo(fpm_agl.max, t.fpm_agl);
        raiseTo(g_vertical.max, t.g_vertical);
        raiseTo(bank.max, std::fabs(t.bank));
        raiseTo(pitch.max, t.pitch_gnd);
        lowerTo(pitch.min, t.pitch_gnd);
        raiseTo(crab.max, std::fabs(t.crab));
    }
    // Adds to the running count, so repeated calls accumulate.
    touchdown_count += static_cast<int>(touchdowns.size());
}

ordered_json Touchdown_combined::to_json() const {
    ordered_json j = ordered_json::object();
    j["centerline_dist"]["max"] = figureJson(centerline_dist.max);
    j["kias"]["min"] = figureJson(kias.min);
    j["kias"]["max"] = figureJson(kias.max);
    j["threshold_dist"]["min"] = figureJson(threshold_dist.min);
    j["threshold_dist"]["max"] = figureJson(threshold_dist.max);
    j["fpm_agl"]["max"] = figureJson(fpm_agl.max);
    j["g_vertical"]["max"] = figureJson(g_vertical.max);
    j["pitch"]["min"] = figureJson(pitch.min);
    j["pitch"]["max"] = figureJson(pitch.max);
    j["bank"]["max"] = figureJson(bank.max);
    j["crab"]["max"] = figureJson(crab.max);
    j["touchdown_count"] = touchdown_count;
    j["elevation"] = figureJson(elevation);
    return j;
}
