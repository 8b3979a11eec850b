#include "navdata/NavRecords.h"

#include <nlohmann/json.hpp>

#include <exception>

#include "core/Log.h"

// Floats go out as their double widening so that a report read back gives the
// same float again.
static double widen(float value) { return static_cast<double>(value); }

ordered_json Rwy_end_struct::to_json() const {
    ordered_json j;
    j["name"] = name;
    j["lat"] = lat;
    j["lon"] = lon;
    j["disp"] = widen(disp);
    j["overrun"] = widen(overrun);
    j["markings"] = markings;
    j["appLights"] = appLights;
    j["tdzLights"] = tdzLights;
    j["reil"] = reil;
    return j;
}

bool Rwy_end_struct::from_json(const ordered_json& j) {
    try {
        name = j.at("name").get<std::string>();
        lat = j.at("lat").get<double>();
        lon = j.at("lon").get<double>();
        disp = j.at("disp").get<float>();
        overrun = j.at("overrun").get<float>();
        markings = j.at("markings").get<int>();
        appLights = j.at("appLights").get<int>();
        tdzLights = j.at("tdzLights").get<int>();
        reil = j.at("reil").get<int>();
        return true;
    } catch (const std::exception& e) {
        Log(ERROR, "Could not parse json (Rwy_end_struct): %s", e.what());
        return false;
    }
}

ordered_json Rwy_struct::to_json() const {
    ordered_json j;
    j["type"] = type;
    j["width"] = widen(width);
    j["surface"] = surface;
    j["shoulder"] = shoulder;
    j["smooth"] = widen(smooth);
    j["centerLights"] = centerLights;
    j["edgeLights"] = edgeLights;
    j["distSigns"] = distSigns;
    j["rwyHDG_t"] = widen(rwyHDG_t);
    ordered_json length;
    length["total"] = widen(total);
    length["useable"] = widen(useable);
    length["tdz"] = widen(tdz);
    j["length"] = length;
    j["begin"] = begin.to_json();
    j["end"] = end.to_json();
    return j;
}

bool Rwy_struct::from_json(const ordered_json& j) {
    try {
        type = j.at("type").get<int>();
        width = j.at("width").get<float>();
        surface = j.at("surface").get<int>();
        shoulder = j.at("shoulder").get<int>();
        smooth = j.at("smooth").get<float>();
        centerLights = j.at("centerLights").get<int>();
        edgeLights = j.at("edgeLights").get<int>();
        distSigns = j.at("distSigns").get<int>();
        rwyHDG_t = j.at("rwyHDG_t").get<float>();
        const ordered_json& length = j.at("length");
        total = length.at("total").get<float>();
        useable = length.at("useable").get<float>();
        tdz = length.at("tdz").get<float>();
        // A broken end is logged by the end itself; the runway stays usable.
        begin.from_json(j.at("begin"));
        end.from_json(j.at("end"));
        return true;
    } catch (const std::exception& e) {
        Log(ERROR, "Could not parse json (Rwy_struct): %s", e.what());
        return false;
    }
}

ordered_json Apt_struct::to_json(bool withRunways) const {
    ordered_json j;
    j["type"] = type;
    j["icao"] = icao;
    j["name"] = name;
    ordered_json rwys;  // null unless a runway is appended
    if (withRunways)
        for (const auto& runway : runways) rwys.push_back(runway.to_json());
    j["rwys"] = rwys;
    return j;
}

bool Apt_struct::from_json(const ordered_json& j) {
    try {
        type = j.at("type").get<int>();
        icao = j.at("icao").get<std::string>();
        name = j.at("name").get<std::string>();
        // null gives nothing, arrays and objects give their elements, and any
        // other value counts as one element.
        for (const auto& element : j.at("rwys")) {
            Rwy_struct runway;
            runway.from_json(element);
            runways.push_back(runway);
        }
        return true;
    } catch (const std::exception& e) {
        Log(ERROR, "Could not parse json (apt_struct): %s", e.what());
        return false;
    }
}
