// The version document "plugin_version.json" that the product's and a virtual
// airline's repository publish, read whole into values before any of it is
// used. Every key is optional; the defaults are those of an empty document.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "online/semver.h"

struct VersionDocument {
    // "plugin_version": the newest published plug-in version and where to get it.
    semver::version version{0, 0, 0};
    std::string update_link;
    // "va"."report_server"
    bool reportServerEnabled = false;
    std::string reportServerHost;
    std::string reportServerTarget;
    semver::version minVersion{1, 2, 0};
    semver::version maxVersion{1, 99, 0};
};

// "va"."aircraft_profiles", read by the virtual airline's source only.
struct AircraftProfileSource {
    bool use_custom = false;
    bool revert_to_default = true;
};

// Throw the JSON library's error for a key of the wrong type (an object key
// holding anything but an object included), and std::invalid_argument for a
// version text that does not parse.
VersionDocument readVersionDocument(const nlohmann::ordered_json& document);
AircraftProfileSource readAircraftProfileSource(const nlohmann::ordered_json& document);
