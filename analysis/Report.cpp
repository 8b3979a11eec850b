// The JSON forms of the report, its approach and its analysis.
#include "analysis/Report.h"

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <exception>
#include <utility>

#include "analysis/ReportHash.h"
#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "core/JsonReader.h"

using gw::figureJson;
using gw::readFigure;
using gw::readFigureOr;

namespace {

// The key of "nav" that a navaid of this type is written under, or null.
const char* navKey(int type) {
    // Types 4 and 5 share "loc", and 12 and 13 share "dme"; a navaid of any other type is left out
    // of the JSON.
    switch (type) {
        case 4:
        case 5: return "loc";
        case 6: return "gs";
        case 12:
        case 13: return "dme";
        default: return nullptr;
    }
}

// Present and not null.
const ordered_json* member(const ordered_json& object, const char* key) {
    const auto found = object.find(key);
    // A key that holds null counts as absent, so the nulls to_json writes for missing parts read
    // back as missing.
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// A record that is present only when its object is there and reads completely.
template <typename Record, typename... Flags>
std::optional<Record> readOptional(const ordered_json& object, const char* key, Flags... flags) {
    const ordered_json* value = member(object, key);
    if (!value) return std::nullopt;
    Record record;
    // A record that is only partly read is thrown away; for example, an "app" without "begin"
    // gives no approach at all.
    if (!record.from_json(*value, flags...)) return std::nullopt;
    return record;
}

}  // namespace

// ---- Approach ----

ordered_json Approach::to_json() const {
    ordered_json j = ordered_json::object();
    j["begin"] = begin.to_json();
    j["end"] = end.to_json();
    j["checkHeight"] = checkHeight.to_json();
    j["loc_dev"]["max"] = figureJson(loc_dev.max);
    j["gs_dev"]["max"] = figureJson(gs_dev.max);
    j["sinkrate"]["min"] = figureJson(sinkrate.min);
    j["sinkrate"]["max"] = figureJson(sinkrate.max);
    j["kias"]["min"] = figureJson(kias.min);
    j["kias"]["max"] = figureJson(kias.max);
    j["threshold"]["elevation"] = figureJson(elevation);
    j["threshold"]["crossing_height"] = figureJson(crossing_height);
    // The first aids[key] assignment turns this null into an object, so an approach with no
    // qualifying navaid writes "nav": null.
    ordered_json aids;  // null unless a navaid qualifies
    for (const XPNavAid& aid : nav)
        if (const char* key = navKey(aid.type)) aids[key] = aid.to_json();
    j["nav"] = std::move(aids);
    return j;
}

bool Approach::from_json(const ordered_json& j, bool headerOnly) {
    // The keys begin, end, checkHeight, sinkrate, kias and threshold are read with at(), which
    // throws when one is absent. The loc_dev, gs_dev and nav groups are optional.
    return gw::readJsonLogged(__PRETTY_FUNCTION__, [&] {
        begin.from_json(j.at("begin"));
        end.from_json(j.at("end"));
        checkHeight.from_json(j.at("checkHeight"), headerOnly);
        if (const ordered_json* group = member(j, "loc_dev"))
            loc_dev.max = readFigureOr(*group, "max", gw::kNotComputed);
        if (const ordered_json* group = member(j, "gs_dev"))
            gs_dev.max = readFigureOr(*group, "max", gw::kNotComputed);
        const ordered_json& sink = j.at("sinkrate");
        sinkrate.max = readFigure(sink, "max");
        sinkrate.min = readFigure(sink, "min");
        const ordered_json& speed = j.at("kias");
        kias.max = readFigure(speed, "max");
        kias.min = readFigure(speed, "min");
        const ordered_json& threshold = j.at("threshold");
        crossing_height = readFigure(threshold, "crossing_height");
        elevation = readFigure(threshold, "elevation");
        if (const ordered_json* aids = member(j, "nav"))
            for (const char* key : {"loc", "gs", "dme"})
                if (const ordered_json* aid = member(*aids, key)) nav.emplace_back(*aid);
    });
}

// ---- Analysis ----

ordered_json Analysis::to_json() const {
    ordered_json j = ordered_json::object();
    j["id"] = boost::uuids::to_string(id);
    // A missing approach or rollout is written as null, which readOptional reads back as absent.
    j["app"] = app ? app->to_json() : ordered_json();
    ordered_json contacts;  // null when there are none
    // The first push_back turns the null into an array, so a report with no touchdowns writes
    // null, and from_json walks that null as nothing.
    for (const Touchdown& touchdown : touchdowns) contacts.push_back(touchdown.to_json());
    j["touchdowns"] = std::move(contacts);
    j["touchdown_combined"] = touchdown_combined.to_json();
    j["rollout"] = rollout ? rollout->to_json() : ordered_json();
    j["apt"] = apt.to_json(false);
    j["rwy"] = rwy.to_json();
    // The profile as a file held it takes precedence, so a report read with headerOnly still
    // writes its whole profile.
    j["aircraft"] = storedAircraft ? *storedAircraft : aircraft.to_json();
    j["aircraft_profile_type"]["va"] = va;
    j["aircraft_profile_type"]["official"] = official;
    return j;
}

bool Analysis::from_json(const ordered_json& j, bool headerOnly) {
    return gw::readJsonLogged(__PRETTY_FUNCTION__, [&] {
        // A malformed identifier string makes string_generator throw, and the read fails.
        id = boost::uuids::string_generator()(j.at("id").get<std::string>());
        app = readOptional<Approach>(j, "app", headerOnly);
        rollout = readOptional<Rollout>(j, "rollout");
        apt.from_json(j.at("apt"));
        rwy.from_json(j.at("rwy"));
        const ordered_json& profile = j.at("aircraft");
        aircraft.from_json(profile, headerOnly);
        // The whole profile is kept even when `aircraft` read only its header.
        storedAircraft = std::make_shared<const ordered_json>(profile);
        const ordered_json& profileType = j.at("aircraft_profile_type");
        // Flags that are missing read as false.
        va = profileType.value("va", false);
        official = profileType.value("official", false);
        const ordered_json& contacts = j.at("touchdowns");
        // Walked as the library walks any value: array elements, object
        // values, nothing for null, a single value once.
        for (const ordered_json& contact : contacts) {
            Touchdown touchdown;
            touchdown.from_json(contact);
            touchdowns.push_back(touchdown);
        }
        // The combined summary is rebuilt from the touchdowns; the "touchdown_combined" key that
        // to_json writes is never read.
        touchdown_combined.from_vector(touchdowns);
    });
}

// ---- Report ----

ordered_json Report::to_json() const {
    ordered_json j = ordered_json::object();
    try {
        // After any exception the partial document is returned without "hash", and fileText
        // refuses a document that lacks one.
        j["plugin_version"] = version.to_string();
        j["userID"] = GeneralConfig::Instance()->getUserIDString();
        j["virtual_airline"] = virtual_airline;
        j["analysis"] = analysis.to_json();
        ordered_json results;  // null unless the report is complete
        // An incomplete report writes "messages": null, and the reader walks that null as no
        // messages.
        if (complete()) {
            results = ordered_json::array();
            for (const RequirementGroupResult& result : messages) results.push_back(result.to_json());
        }
        j["messages"] = std::move(results);
        // The hash covers every key written so far and is appended last. The reader erases "hash"
        // before hashing again, so both sides hash the same keys in the same order.
        const std::string hash = gw::reportHash(j);
        j["hash"] = hash;
    } catch (const ordered_json::exception& e) {
        Log(ERROR, "JSON exception in (%s) = %s", __PRETTY_FUNCTION__, e.what());
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in (%s) = %s", __PRETTY_FUNCTION__, e.what());
    }
    return j;
}

bool Report::from_json(const ordered_json& document, bool headerOnly) {
    // The copy exists because fromDocument erases "hash" from the document it is given.
    ordered_json copy = document;
    return fromDocument(copy, headerOnly);
}

bool Report::fromDocument(ordered_json& document, bool headerOnly) {
    // Named as the public reader, whose work this is.
    static const char* const kSignature = "bool Report::from_json(const ordered_json&, bool)";
    return gw::readJsonLogged(kSignature, [&] {
        // A missing or non-string "hash" fails the read before anything else is filled.
        const std::string stored = document.at("hash").get<std::string>();
        document.erase("hash");
        // The hash is computed before anything is read, over the document as it stands without its
        // hash.
        const std::string computed = gw::reportHash(document);

        // A missing airline reads as empty, and a missing version as 0.0.0.
        virtual_airline = document.value("virtual_airline", "");
        version = semver::from_string(document.value("plugin_version", "0.0.0"));
        analysis.from_json(document.at("analysis"), headerOnly);
        for (const ordered_json& element : document.at("messages")) {
            RequirementGroupResult result;
            result.from_json(element);
            messages.push_back(std::move(result));
        }
        // On a mismatch every key has been read, so the report is filled but returns false, and
        // load stores that in `valid`.
        if (computed == stored) return true;
        Log(ERROR, "Report %s hash not valid. Did you try to modify the file?",
            boost::uuids::to_string(analysis.id).c_str());
        return false;
    });
}
