// An aircraft profile as the product's repository publishes it for the
// aircraft "B738" by "Zibo", with its keys in the order the plug-in writes
// them, and where the repository host serves it.
#pragma once
#include <string>

namespace gwtest {

inline const std::string kPublishedProfile = R"({
    "enabled": true,
    "acf": {"icao": "B738", "author": "Zibo"},
    "speed": {"taxi": 18},
    "autoUpdate": true,
    "replace_dref": [],
    "checkHeights": [{"name": "Visual", "height": 500, "primaryCondition": "1",
                      "description": "Visual approach"}],
    "requirementGroups": []
})";

inline const std::string kOfficialProfileTarget =
    "/kelvo/glideward/main/aircraftConfigs/B738_by_Zibo.gwcfg";

}  // namespace gwtest
