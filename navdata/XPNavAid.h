// One localizer (types 4 and 5) or glideslope (type 6) from a row of the
// simulator's navaid file, with the row it came from.
#pragma once
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

using ordered_json = nlohmann::ordered_json;

// Splits at white space as word-by-word stream extraction does: no empty words.
std::vector<std::string> seperatreBySpace(const std::string& text);
// The same as views into `text` (for readers that split many lines).
void splitWords(std::string_view text, std::vector<std::string_view>& words);

// What a navaid row's type code stands for: 4 the localizer of an ILS, 5 a
// stand-alone localizer, 6 a glideslope, 12 and 13 distance-measuring
// equipment; other codes are navaids the plug-in does not use.
enum class NavaidKind { Localizer, Glideslope, Dme, Other };

constexpr NavaidKind navaidKind(int type) {
    switch (type) {
        case 4:
        case 5:
            return NavaidKind::Localizer;
        case 6:
            return NavaidKind::Glideslope;
        case 12:
        case 13:
            return NavaidKind::Dme;
        default:
            return NavaidKind::Other;
    }
}

// Localizers and glideslopes: the navaids of an approach, the ones kept.
constexpr bool isApproachNavaid(int type) {
    return navaidKind(type) == NavaidKind::Localizer || navaidKind(type) == NavaidKind::Glideslope;
}

struct XPNavAid {
    std::string raw;  // the row as read, line end removed
    int type = 0;     // 4 ILS localizer, 5 standalone localizer, 6 glideslope
    float lat = 0;
    float lon = 0;
    int elev = 0;  // feet
    int freq = 0;  // as the file gives it (10 kHz units)
    std::string ident;
    std::string icao;
    std::string region;
    int range = 0;
    float bearing_true = 0;  // localizer course or glideslope bearing, true degrees
    std::string runway;
    std::string name;
    float bearing_mag = 0;  // localizers: the bearing word divided by 360
    float gs_angle = 0;     // glideslopes: glide angle, degrees

    NavaidKind kind() const { return navaidKind(type); }

    XPNavAid() = default;
    // Never throws: problems are logged and leave a partly filled record.
    explicit XPNavAid(const std::string& row);
    explicit XPNavAid(const ordered_json& object);

    void from_string(const std::string& row);
    bool from_json(const ordered_json& object);
    ordered_json to_json() const;
    std::string to_string() const { return raw; }
};
