/*
 * Reads the version document into plain values with fixed defaults. The helpers look keys up in
 * place and treat an absent object or value as its default. They throw the JSON library's type
 * errors when a key holds the wrong type, so a document is read whole or not at all.
 */
#include "online/VersionDocument.h"

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

// The member `key` of `object`, or nullptr when absent; read in place, never copied.
const ordered_json* member(const ordered_json& object, const char* key) {
    // Only the document itself, such as a top-level array, can reach this as a non-object. Every
    // nested parent has already passed objectOrEmpty.
    if (!object.is_object())
        throw ordered_json::type_error::create(
            306, std::string("cannot read key '") + key + "' of " + object.type_name(), &object);
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// An absent object reads as an empty one.
const ordered_json& objectOrEmpty(const ordered_json& parent, const char* key) {
    // It is static, so the returned reference outlives the call. It is shared and never changed.
    static const ordered_json empty = ordered_json::object();
    const ordered_json* value = member(parent, key);
    if (!value) return empty;
    if (!value->is_object())
        throw ordered_json::type_error::create(
            302, std::string("type of '") + key + "' must be object, but is " + value->type_name(),
            value);
    return *value;
}

template <typename T>
T valueOr(const ordered_json& parent, const char* key, T fallback) {
    const ordered_json* value = member(parent, key);
    // get<T> throws a type error for a present key of another type, such as "enabled": "yes" where
    // a bool is expected.
    return value ? value->get<T>() : fallback;
}

semver::version versionOr(const ordered_json& parent, const char* key, const char* fallback) {
    // A present version text outside x.y.z[-kind[.n]] throws invalid_argument from from_string.
    return semver::from_string(valueOr<std::string>(parent, key, fallback));
}

}  // namespace

VersionDocument readVersionDocument(const ordered_json& document) {
    VersionDocument read;
    const ordered_json& plugin = objectOrEmpty(document, "plugin_version");
    read.version = versionOr(plugin, "semver", "0.0.0");
    read.update_link = valueOr<std::string>(plugin, "update_link", "");
    // A missing "va" or a missing "report_server" reads as empty, so every server value takes its
    // default.
    const ordered_json& server = objectOrEmpty(objectOrEmpty(document, "va"), "report_server");
    read.reportServerEnabled = valueOr<bool>(server, "enabled", false);
    read.reportServerHost = valueOr<std::string>(server, "host", "");
    read.reportServerTarget = valueOr<std::string>(server, "target", "");
    const ordered_json& range = objectOrEmpty(server, "semver");
    read.minVersion = versionOr(range, "min", "1.2.0");
    read.maxVersion = versionOr(range, "max", "1.99.0");
    return read;
}

AircraftProfileSource readAircraftProfileSource(const ordered_json& document) {
    AircraftProfileSource read;
    const ordered_json& profiles = objectOrEmpty(objectOrEmpty(document, "va"), "aircraft_profiles");
    read.use_custom = valueOr<bool>(profiles, "use_custom", false);
    read.revert_to_default = valueOr<bool>(profiles, "revert_to_default", true);
    return read;
}
