/*
 * Converts airport, runway and runway-end records to and from ordered JSON. An airport holds an
 * array of runway objects. Each runway holds its begin and end objects and a nested "length"
 * object. Reading uses at() for every key, so a missing key throws. Each from_json catches that,
 * logs it under its record's name and returns false.
 */
#include "navdata/NavRecords.h"

#include <nlohmann/json.hpp>

#include <exception>

#include "core/JsonNumbers.h"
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

// Fields are assigned in key order. When a key is missing, its line throws: the fields before it
// keep their new values, the later ones keep what they held, and false is returned.
bool Rwy_end_struct::from_json(const ordered_json& j) {
    try {
        name = j.at("name").get<std::string>();
        lat = j.at("lat").get<double>();
        lon = j.at("lon").get<double>();
        disp = gw::jsonToFloat(j.at("disp"));
        overrun = gw::jsonToFloat(j.at("overrun"));
        markings = gw::jsonToInt(j.at("markings"));
        appLights = gw::jsonToInt(j.at("appLights"));
        tdzLights = gw::jsonToInt(j.at("tdzLights"));
        reil = gw::jsonToInt(j.at("reil"));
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
    // total, useable and tdz are grouped under one "length" object, and from_json reads them back
    // from that object with at().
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
        type = gw::jsonToInt(j.at("type"));
        width = gw::jsonToFloat(j.at("width"));
        surface = gw::jsonToInt(j.at("surface"));
        shoulder = gw::jsonToInt(j.at("shoulder"));
        smooth = gw::jsonToFloat(j.at("smooth"));
        centerLights = gw::jsonToInt(j.at("centerLights"));
        edgeLights = gw::jsonToInt(j.at("edgeLights"));
        distSigns = gw::jsonToInt(j.at("distSigns"));
        rwyHDG_t = gw::jsonToFloat(j.at("rwyHDG_t"));
        const ordered_json& length = j.at("length");
        total = gw::jsonToFloat(length.at("total"));
        useable = gw::jsonToFloat(length.at("useable"));
        tdz = gw::jsonToFloat(length.at("tdz"));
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

// name is read before "rwys", so an airport whose "rwys" key is missing still has its type, icao
// and name set when false is returned, and no runway is added.
bool Apt_struct::from_json(const ordered_json& j) {
    try {
        type = gw::jsonToInt(j.at("type"));
        icao = j.at("icao").get<std::string>();
        name = j.at("name").get<std::string>();
        // null gives nothing, arrays and objects give their elements, and any
        // other value counts as one element.
        for (const auto& element : j.at("rwys")) {
            // Each runway starts as a fresh record with -1 defaults. It is pushed even when its
            // from_json returns false, so a broken runway is kept with the fields read before its
            // failure and defaults for the rest.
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
