// The JSON forms of the profile's records, as stored in profile files and
// embedded in reports. Readers stop at the first error, keep what they read
// before it and log; they never throw.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "analysis/Recorder.h"
#include "core/JsonDocument.h"
#include "core/JsonNumbers.h"
#include "core/JsonReader.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "rules/AircraftConfig.h"
#include "rules/CheckHeight.h"
#include "rules/Requirement.h"
#include "rules/RequirementGroup.h"

using nlohmann::ordered_json;

namespace {
// A profile is written record by record, also for the debug window's view of
// it every frame: a record that cannot be written is said a few times a minute.
gw::RepeatableLine requirementTreeLines{10, gw::RepeatableLine::kMinute, ERROR, "Could not populate tree (Requirement)"};
gw::RepeatableLine checkHeightJsonLines{10, gw::RepeatableLine::kMinute, ERROR, "Could not populate json (CheckHeight)"};
// The readers' own signatures, as their failure lines name them.
constexpr const char* kRequirementReader = "void Requirement::from_json(const ordered_json&, bool)";
constexpr const char* kCheckHeightReader = "void CheckHeight::from_json(const ordered_json&, bool)";
constexpr const char* kGroupReader = "void RequirementGroup::from_json(const ordered_json&, bool)";
constexpr const char* kProfileReader = "bool AircraftConfig::from_json(const ordered_json&, bool)";

// The file's author or ICAO code is compared with the aircraft's as the file
// would hold the aircraft's: bytes that are not UTF-8 are written replaced.
bool sameAsWritten(const std::string& fromFile, const std::string& own) {
    // Either form counts: a file holding the aircraft's bytes unchanged matches, as does one
    // holding them as the writer replaced them.
    return fromFile == own || fromFile == gw::asWrittenInFile(own);
}

// The profile's lists and a group's requirements in the file.
constexpr const char* kReplacementsKey = "replace_dref";
constexpr const char* kCheckHeightsKey = "checkHeights";
constexpr const char* kGroupsKey = "requirementGroups";
constexpr const char* kRequirementsKey = "requirements";

// A replacement pair is stored as {"old": first, "new": second}; readProfile reads the same two
// keys back with at(), so renaming one side breaks reading every saved file.
ordered_json replacementJson(const std::pair<std::string, std::string>& replacement) {
    ordered_json pair = ordered_json::object();
    pair["old"] = replacement.first;
    pair["new"] = replacement.second;
    return pair;
}

// The older bool form of the readers: true leaves conditions unread, false compiles and evaluates
// them at once.
ConditionReading conditionsSkippedOr(bool skipped) {
    return skipped ? ConditionReading::skipped : ConditionReading::evaluated;
}

// Only the prepared and evaluated modes touch the condition; skipped leaves it as it was, so
// readers may call this in every mode.
void readCondition(ConditionCheck& condition, const std::string& text, ConditionReading how) {
    // In prepared mode stopped() is asked before each compile, so a stop falls between two
    // conditions.
    if (how.mode == ConditionReading::prepared) {
        // Once a stop is asked nothing more is compiled: the reading ends.
        if (!how.stopped()) condition.prepareCondition(text);
    } else if (how.mode == ConditionReading::evaluated) {
        condition.setCondition(text);
    }
}
}  // namespace

// ---- Requirement ----

Requirement::Requirement(const ordered_json& j, bool conditionsSkipped) {
    // The result is dropped: a failed reading leaves the fields read before the error and the rest
    // as constructed.
    from_json(j, conditionsSkipped);
}

ordered_json Requirement::to_json() const {
    ordered_json j = ordered_json::object();
    // An exception leaves j with the members set before it, which is returned as it is; the
    // failure line is limited to ten a minute.
    try {
        j["name"] = getName();
        j["type"] = type;
        j["primaryCondition"] = primaryCondition.getCondition();
        j["beginConditionMarker"] = beginConditionMarker.getCondition();
        j["endConditionMarker"] = endConditionMarker.getCondition();
        // A rule that always applies is written without its (then meaningless) moment.
        if (secondaryCondition.getCondition() != "1") {
            // The reader's defaults for these two are "1" and "#TD-3000ms", so a rule written
            // without them reads back as "1" with the marker "#TD-3000ms".
            j["secondaryCondition"] = secondaryCondition.getCondition();
            j["secondaryConditionMarker"] = secondaryConditionMarker.getCondition();
        }
        // Zero and empty are the reader's defaults, so omitting them changes nothing on reading
        // back.
        if (tolerance != 0) j["tolerance"] = tolerance;
        if (!description.empty()) j["description"] = description;
    } catch (const std::exception& e) {
        if (requirementTreeLines.allow()) Log(ERROR, "Could not populate tree (Requirement) : %s", e.what());
    }
    return j;
}

bool Requirement::from_json(const ordered_json& j, bool conditionsSkipped) {
    return from_json(j, conditionsSkippedOr(conditionsSkipped));
}

// name and, unless conditions are skipped, primaryCondition are required: at() throws where they
// are missing, which ends the reading there with false and leaves later fields as they were.
bool Requirement::from_json(const ordered_json& j, ConditionReading conditions) {
    return gw::readJsonLogged(kRequirementReader, [&] {
        setName(j.at("name").get<std::string>());
        type = gw::jsonIntOr(j, "type", 2);
        // In skipped mode the five conditions keep whatever they held; name, type and the texts
        // after them are still read.
        if (conditions.mode != ConditionReading::skipped) {
            readCondition(primaryCondition, j.at("primaryCondition").get<std::string>(), conditions);
            // j.value gives the default where a member is absent: a requirement holding only name
            // and primaryCondition reads with secondary "1" and markers "#CH", "#TAXI" and
            // "#TD-3000ms".
            readCondition(secondaryCondition, j.value("secondaryCondition", "1"), conditions);
            readCondition(beginConditionMarker, j.value("beginConditionMarker", "#CH"), conditions);
            readCondition(endConditionMarker, j.value("endConditionMarker", "#TAXI"), conditions);
            readCondition(secondaryConditionMarker, j.value("secondaryConditionMarker", "#TD-3000ms"), conditions);
        }
        templateTitle = j.value("templateTitle", "");
        description = j.value("description", "");
        tolerance = gw::jsonIntOr(j, "tolerance", 0);
    });
}

// ---- CheckHeight ----

ordered_json CheckHeight::to_json() const {
    ordered_json j = ordered_json::object();
    // As in Requirement::to_json, an exception returns the members set so far; description is
    // written even when empty.
    try {
        j["name"] = getName();
        j["height"] = height;
        j["primaryCondition"] = primaryCondition.getCondition();
        j["description"] = description;
    } catch (const std::exception& e) {
        if (checkHeightJsonLines.allow()) Log(ERROR, "Could not populate json (CheckHeight) : %s", e.what());
    }
    return j;
}

// The bool is ignored: a check height's condition is always compiled and evaluated, whatever the
// caller asks.
bool CheckHeight::from_json(const ordered_json& j, bool) { return from_json(j, ConditionReading::evaluated); }

bool CheckHeight::from_json(const ordered_json& j, ConditionReading conditions) {
    return gw::readJsonLogged(kCheckHeightReader, [&] {
        setName(j.at("name").get<std::string>());
        // Only name is required here; a missing height reads as 1000 and a missing condition as
        // "1".
        height = gw::jsonIntOr(j, "height", 1000);
        readCondition(primaryCondition, j.value("primaryCondition", "1"), conditions);
        description = j.value("description", "");
    });
}

// ---- RequirementGroup ----

RequirementGroup::RequirementGroup(const ordered_json& j, bool conditionsSkipped) {
    from_json(j, conditionsSkipped);
}

// Reports the result through `read`, as a constructor cannot return it, so readProfile can build
// groups in place with emplace_back and still learn which failed.
RequirementGroup::RequirementGroup(const ordered_json& j, ConditionReading conditions, bool& read) {
    read = from_json(j, conditions);
}

// The group without its requirements, shared by to_json and writeFileText's group writer, so both
// emit the same keys in the same order; an empty name is left out and reads back as "" by default.
ordered_json RequirementGroup::outline() const {
    ordered_json j = ordered_json::object();
    if (!groupName.empty()) j["name"] = groupName;
    j[kRequirementsKey] = nullptr;  // stays null for a group without requirements
    return j;
}

ordered_json RequirementGroup::to_json() const {
    ordered_json j = outline();
    // push_back turns the null member into an array at the first requirement; with none it stays
    // null.
    for (const Requirement& requirement : requirements) j[kRequirementsKey].push_back(requirement.to_json());
    return j;
}

bool RequirementGroup::from_json(const ordered_json& j, bool conditionsSkipped) {
    return from_json(j, conditionsSkippedOr(conditionsSkipped));
}

// A requirement that fails is still kept with what it read, and the loop goes on; the group
// reports false through everyRequirementRead while its own reading may succeed.
bool RequirementGroup::from_json(const ordered_json& j, ConditionReading conditions) {
    bool everyRequirementRead = true;
    const bool read = gw::readJsonLogged(kGroupReader, [&] {
        // An absent list reads as an empty object, leaving the group with no requirements.
        const ordered_json& list = gw::jsonMember(j, "requirements", gw::emptyJsonObject());
        // Reading replaces the list; it never appends to one read before.
        requirements.clear();
        // Walked as the library walks any value: array elements, object members,
        // nothing for null, a single value once.
        for (const ordered_json& value : list) {
            // A stop leaves the group with the requirements read so far and can still return true
            // here; readPrepared's latched flag is what marks the whole reading failed.
            if (conditions.stopped()) break;
            Requirement requirement;
            everyRequirementRead &= requirement.from_json(value, conditions);
            requirements.push_back(std::move(requirement));
        }
        setGroupName(j.value("name", ""));
        templateTitle = j.value("templateTitle", "");
    });
    return read && everyRequirementRead;
}

// ---- AircraftConfig ----

ordered_json AircraftConfig::outline() const {
    // Key order here is the file's key order: writeFileText walks these members in turn and
    // streams the three empty lists in place, so a key added here is written to files too.
    ordered_json j = ordered_json::object();
    j["enabled"] = enabled;
    j["acf"] = ordered_json::object();
    j["acf"]["icao"] = icao;
    j["acf"]["author"] = author;
    j["speed"] = ordered_json::object();
    j["speed"]["taxi"] = taxiSpeed;
    j["autoUpdate"] = autoUpdate;
    j[kReplacementsKey] = ordered_json::array();
    j[kCheckHeightsKey] = ordered_json::array();
    j[kGroupsKey] = ordered_json::array();
    return j;
}

ordered_json AircraftConfig::to_json() const {
    ordered_json j = outline();
    for (const auto& replacement : replaceDref) j[kReplacementsKey].push_back(replacementJson(replacement));
    for (const CheckHeight& height : checkHeights) j[kCheckHeightsKey].push_back(height.to_json());
    for (const RequirementGroup& group : requirementGroups) j[kGroupsKey].push_back(group.to_json());
    return j;
}

// Streams the document record by record instead of building it whole, so stopRequested can be
// asked between records; on false `text` holds an unfinished document.
bool AircraftConfig::writeFileText(std::string& text, const std::function<bool()>& stopRequested) const {
    ordered_json file = outline();
    // Only the file text clamps the taxi speed to its allowed range; to_json writes the value as
    // held.
    file["speed"]["taxi"] = std::clamp(taxiSpeed, kMinTaxiSpeed, kMaxTaxiSpeed);
    gw::JsonFileTextWriter writer(text);
    // The lists' records one at a time, `stopRequested` asked before each;
    // false once it holds.
    const auto writeList = [&](const auto& records, const auto& writeRecord) {
        // An empty list is written as [] without asking stopRequested.
        writer.openArray();
        for (const auto& record : records)
            if (stopRequested() || !writeRecord(record)) return false;
        writer.close();
        return true;
    };
    const auto writeValue = [&writer](const ordered_json& value) {
        writer.value(value);
        return true;
    };
    const auto writeGroup = [&](const RequirementGroup& group) {
        writer.openObject();
        const ordered_json outline = group.outline();
        for (const auto& [key, value] : outline.items()) {
            writer.key(key);
            // A group without requirements keeps the outline's null, as to_json writes it.
            if (key != kRequirementsKey || group.requirements.empty()) {
                writer.value(value);
            } else if (!writeList(group.requirements, [&](const Requirement& r) { return writeValue(r.to_json()); })) {
                return false;
            }
        }
        writer.close();
        return true;
    };
    writer.openObject();
    // ordered_json keeps insertion order, so items() follows outline's order.
    for (const auto& [key, value] : file.items()) {
        writer.key(key);
        bool written = true;
        if (key == kReplacementsKey) {
            written = writeList(replaceDref, [&](const auto& r) { return writeValue(replacementJson(r)); });
        } else if (key == kCheckHeightsKey) {
            written = writeList(checkHeights, [&](const CheckHeight& height) { return writeValue(height.to_json()); });
        } else if (key == kGroupsKey) {
            written = writeList(requirementGroups, writeGroup);
        } else {
            // enabled, acf, speed and autoUpdate are written whole.
            writer.value(value);
        }
        if (!written) return false;
    }
    writer.close();
    return true;
}

// headerOnly reads only the acf names, speed, enabled and autoUpdate.
bool AircraftConfig::from_json(const ordered_json& j, bool headerOnly) {
    bool everyPartRead = true;
    return from_json(j, headerOnly, everyPartRead);
}

bool AircraftConfig::from_json(const ordered_json& j, bool headerOnly, bool& everyPartRead) {
    return readProfile(j, headerOnly, ConditionReading::evaluated, everyPartRead);
}

bool AircraftConfig::readPrepared(const ordered_json& j, bool& everyPartRead,
                                  const std::function<bool()>& stopRequested) {
    // Asked before each condition is compiled; once true, the reading ends
    // and counts as failed.
    bool stopped = false;
    // Latches: once stopRequested answers true, stopped stays true and stopRequested is no longer
    // called, the || cutting it short.
    const std::function<bool()> stop = [&] { return stopped = stopped || stopRequested(); };
    const bool read = readProfile(j, false, ConditionReading(stop), everyPartRead);
    // A stop between records lets readProfile succeed on what it read, so the latched flag decides
    // the result.
    return read && !stopped;
}

// Check heights first, then each group's requirements in order, the order readProfile reads them
// in.
std::vector<ConditionCheck*> AircraftConfig::conditionsInReadingOrder() {
    std::vector<ConditionCheck*> conditions;
    for (CheckHeight& height : checkHeights) conditions.push_back(&height.primaryCondition);
    for (RequirementGroup& group : requirementGroups)
        for (Requirement& requirement : group.requirements)
            for (ConditionCheck* condition : requirement.conditions()) conditions.push_back(condition);
    return conditions;
}

bool AircraftConfig::readProfile(const ordered_json& j, bool headerOnly, ConditionReading conditions,
                                 bool& everyPartRead) {
    // Reset first, so a caller's true only means every part of this reading succeeded.
    everyPartRead = true;
    // A header-only reading needs no names set, since it takes them from the file.
    if (empty() && !headerOnly) {
        Log(ERROR, "AircraftConfig::from_json: ICAO/Author not set. Aborting.");
        return false;
    }
    return gw::readJsonLogged(kProfileReader, [&] {
        const ordered_json& acf = gw::jsonMember(j, "acf", gw::emptyJsonObject());
        // A file lacking either name reads "default" for it, which skips the mismatch check.
        const std::string fileIcao = acf.value("icao", "default");
        const std::string fileAuthor = acf.value("author", "default");
        // Here the file decides which aircraft the profile is for.
        if (headerOnly) {
            icao = fileIcao;
            author = fileAuthor;
        } else if (fileIcao != "default" && fileAuthor != "default") {
            // A profile meant for another aircraft is still read, but the pilot is told.
            if (!sameAsWritten(fileIcao, icao))
                Log(ERROR,
                    "Aircraft ICAO missmatch. Looks like there is an mistake in the loaded "
                    "profile.\nProfile:%s;\nCurrent:%s;",
                    fileIcao.c_str(), icao.c_str());
            if (!sameAsWritten(fileAuthor, author))
                Log(ERROR,
                    "Aircraft Author missmatch. Looks like there is an mistake in the loaded "
                    "profile. Maybe the profile was not designed for this "
                    "aircraft.\nProfile:%s;\nCurrent:%s;",
                    fileAuthor.c_str(), author.c_str());
        }
        const ordered_json& speed = gw::jsonMember(j, "speed", gw::emptyJsonObject());
        // Not clamped while reading; a value out of range stays until written to a file.
        taxiSpeed = gw::jsonIntOr(speed, "taxi", 30);
        enabled = j.value("enabled", true);
        autoUpdate = j.value("autoUpdate", true);
        // A header reading leaves check heights, groups and replacements as they were.
        if (headerOnly) return true;

        // A replacement the simulator does not publish (yet) is left out of
        // the live snapshot: it says nothing about this file.
        if (conditions.mode == ConditionReading::evaluated) Recorder::Instance()->init();

        // Check heights are collected locally and moved in at once; a stop keeps those read before
        // it.
        std::vector<CheckHeight> heights;
        for (const ordered_json& value : gw::jsonMember(j, "checkHeights", gw::nullJson())) {
            if (conditions.stopped()) break;
            CheckHeight height;
            everyPartRead &= height.from_json(value, conditions);
            heights.push_back(std::move(height));
        }
        checkHeights = CheckHeightsVector(std::move(heights));

        requirementGroups.clear();
        // This loop does not ask for a stop itself: after one, each remaining group is still
        // added, with its name but no requirements.
        for (const ordered_json& value : gw::jsonMember(j, "requirementGroups", gw::nullJson())) {
            bool groupRead = false;
            requirementGroups.emplace_back(value, conditions, groupRead);
            everyPartRead &= groupRead;
        }

        // Replacements come last; at() throws on a pair lacking "old" or "new", ending the reading
        // with false after check heights and groups were already replaced.
        replaceDref.clear();
        for (const ordered_json& value : gw::jsonMember(j, "replace_dref", gw::nullJson()))
            replaceDref.emplace_back(value.at("old").get<std::string>(),
                                     value.at("new").get<std::string>());
        return true;
    });
}
