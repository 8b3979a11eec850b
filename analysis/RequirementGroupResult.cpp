/*
 * Writes a requirement group's result to JSON and reads it back.
 */
#include "analysis/RequirementGroupResult.h"

#include <nlohmann/json.hpp>

#include "core/JsonNumbers.h"
#include "core/JsonReader.h"

ordered_json RequirementGroupResult::to_json() const {
    ordered_json j = ordered_json::object();
    j["name"] = name;
    j["type"] = type;
    j["primary"] = primary ? ordered_json(*primary) : ordered_json();
    if (!error.empty()) j["error"] = error;
    if (!description.empty()) j["description"] = description;
    return j;
}

bool RequirementGroupResult::from_json(const ordered_json& j) {
    return gw::readJsonLogged(__PRETTY_FUNCTION__, [&] {
        name = j.at("name").get<std::string>();
        // Reset first: the default is false, so without this a null "primary", written for an
        // absent result, would read back as failed.
        primary.reset();
        const auto passed = j.find("primary");
        // A null or non-boolean "primary" leaves the result absent.
        if (passed != j.end() && passed->is_boolean()) primary = passed->get<bool>();
        // A missing "error" or "description" reads as empty, matching to_json leaving out empty
        // ones.
        error = j.value("error", "");
        description = j.value("description", "");
        type = gw::jsonToInt(j.at("type"));
    });
}
