/*
 * Reads one row of the simulator's navaid file into an XPNavAid and converts the record to and
 * from JSON. from_string splits the row into words with splitWords, fills the fields every row
 * has, then fills the localizer or glideslope fields by the kind of the type code. to_json and
 * from_json write and read the same keys under the same type tests, so output of to_json read back
 * through from_json fills the same fields.
 */
#include "navdata/XPNavAid.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>

#include "core/JsonNumbers.h"
#include "core/JsonReader.h"
#include "core/Log.h"
#include "navdata/TextNumbers.h"

namespace {
// White space of the C locale, as stream extraction sees it.
bool isBlank(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }
}  // namespace

// The views point into `text`, which must outlive them; `words` is cleared first so one vector can
// be reused across many lines.
void splitWords(std::string_view text, std::vector<std::string_view>& words) {
    words.clear();
    const char* c = text.data();
    const char* const end = c + text.size();
    while (true) {
        while (c != end && isBlank(*c)) ++c;
        if (c == end) return;
        const char* const start = c;
        // The first character is already known not to be blank, so the scan starts past it; e.g. "
        // 4 52.1" gives "4" and "52.1".
        while (++c != end && !isBlank(*c)) {
        }
        words.emplace_back(start, static_cast<std::size_t>(c - start));
    }
}

std::vector<std::string> seperatreBySpace(const std::string& text) {
    std::vector<std::string_view> views;
    splitWords(text, views);
    // Copies each view into its own string, since the views are only valid while `text` lives.
    return std::vector<std::string>(views.begin(), views.end());
}

using textnumbers::toFloat;
using textnumbers::toInt;

namespace {

// The glideslope word carries the angle in its thousands and the bearing below
// them. Values far beyond any real encoding are reduced in one step so that a
// corrupt row cannot keep the loader subtracting forever.
float glideslopeBearing(float word) {
    // NaN and infinities come back unchanged; on +infinity the subtraction loop below would never
    // end.
    if (!std::isfinite(word)) return word;
    if (word > 1e7f) word = static_cast<float>(std::fmod(static_cast<double>(word), 1000.0));
    while (word > 1000) word -= 1000;
    return word;
}

}  // namespace

XPNavAid::XPNavAid(const std::string& row) { from_string(row); }

XPNavAid::XPNavAid(const ordered_json& object) { from_json(object); }

void XPNavAid::from_string(const std::string& row) {
    // Set before any check, so to_string gives back the row even when parsing fails below.
    raw = row;
    const std::vector<std::string> words = seperatreBySpace(row);
    // A row this short leaves every field except raw as it was.
    if (words.size() < 10) {
        Log(ERROR, "XPNavAid string too short: %s", row.c_str());
        return;
    }
    try {
        type = toInt(words[0]);
        lat = toFloat(words[1]);
        lon = toFloat(words[2]);
        elev = toInt(words[3]);
        freq = toInt(words[4]);
        icao = words[8];
        region = words[9];
        if (navaidKind(type) == NavaidKind::Localizer) {
            const float v = toFloat(words[6]);
            // fmod keeps the sign: 370.5 gives 10.5, while -10 stays -10.
            bearing_true = static_cast<float>(std::fmod(static_cast<double>(v), 360.0));
            bearing_mag = toFloat(words[6]) / 360.0f;
        }
        if (isApproachNavaid(type)) {
            range = toInt(words[5]);
            ident = words[7];
            // at() throws on a row of fewer than 12 words; the catch below logs it, and the fields
            // already read keep their values.
            runway = words.at(10);
            name = words.at(11);
        }
        if (navaidKind(type) == NavaidKind::Glideslope) {
            bearing_true = glideslopeBearing(toFloat(words[6]));
            // e.g. 325350 / 100000 = 3.2535, times 100 rounds to 325, so the angle is 3.25
            // degrees.
            gs_angle = std::round(toFloat(words[6]) / 100000.0f * 100.0f) / 100.0f;
        }
    } catch (const std::exception& e) {
        Log(ERROR, "Could not parse basic navaid info for navaid: %s // Error: %s", row.c_str(), e.what());
    }
}

ordered_json XPNavAid::to_json() const {
    ordered_json j;
    j["raw"] = raw;
    j["type"] = type;
    j["lat"] = static_cast<double>(lat);
    j["lon"] = static_cast<double>(lon);
    j["elev"] = elev;
    j["freq"] = freq;
    j["ident"] = ident;
    j["icao"] = icao;
    j["region"] = region;
    // These keys are written under the same type tests that from_json reads them with.
    if (isApproachNavaid(type)) {
        j["range"] = range;
        j["bearing_true"] = static_cast<double>(bearing_true);
        j["runway"] = runway;
        j["name"] = name;
    }
    if (navaidKind(type) == NavaidKind::Localizer) j["bearing_mag"] = static_cast<double>(bearing_mag);
    if (navaidKind(type) == NavaidKind::Glideslope) j["gs_angle"] = static_cast<double>(gs_angle);
    return j;
}

bool XPNavAid::from_json(const ordered_json& j) {
    gw::readJsonLogged("bool XPNavAid::from_json(const ordered_json&)", [&] {
        raw = j.at("raw").get<std::string>();
        type = gw::jsonToInt(j.at("type"));
        lat = gw::jsonToFloat(j.at("lat"));
        lon = gw::jsonToFloat(j.at("lon"));
        elev = gw::jsonToInt(j.at("elev"));
        freq = gw::jsonToInt(j.at("freq"));
        ident = j.at("ident").get<std::string>();
        icao = j.at("icao").get<std::string>();
        region = j.at("region").get<std::string>();
        if (isApproachNavaid(type)) {
            range = gw::jsonToInt(j.at("range"));
            bearing_true = gw::jsonToFloat(j.at("bearing_true"));
            runway = j.at("runway").get<std::string>();
            name = j.at("name").get<std::string>();
        }
        if (navaidKind(type) == NavaidKind::Localizer) bearing_mag = gw::jsonToFloat(j.at("bearing_mag"));
        if (navaidKind(type) == NavaidKind::Glideslope) gs_angle = gw::jsonToFloat(j.at("gs_angle"));
    });
    // Returns true whatever happened inside the read.
    return true;
}
