// The landing report: everything known about one analysed landing, its JSON
// form with the integrity hash, and its file in the reports folder.
#pragma once
#include <boost/uuid/uuid.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ReportFigures.h"
#include "analysis/RequirementGroupResult.h"
#include "analysis/Rollout.h"
#include "analysis/Timestamp.h"
#include "analysis/Touchdown.h"
#include "navdata/NavRecords.h"
#include "navdata/XPNavAid.h"
#include "online/ReportServer.h"
#include "online/semver.h"
#include "rules/AircraftConfig.h"
#include "rules/CheckHeight.h"

class ServerAnswer;

namespace gw {
// Where report files live, relative to the simulator's working folder.
constexpr const char kReportsFolder[] = "./Output/preferences/Glideward/reports/";
}  // namespace gw

struct Approach {
    std::vector<XPNavAid> nav;  // localizer, glideslope, DME
    Timestamp begin;            // last crossing of the check height
    Timestamp end;              // last crossing of 150 ft
    CheckHeight checkHeight;
    FigureMax loc_dev{gw::kNotComputed};                             // dots, greatest |deviation|
    FigureMax gs_dev{gw::kNotComputed};                              // dots, greatest |deviation|
    FigureRange sinkrate{gw::kNotComputed, gw::kLeastNotComputed};  // ft/min; max is the most negative
    FigureRange kias{gw::kLeastNotComputed, gw::kNotComputed};      // kn
    float crossing_height = gw::kNotComputed;                        // ft above ground at the threshold
    float elevation = gw::kNotComputed;                              // ft, ground at the threshold

    // "nav" holds one navaid under "loc", "gs" and "dme" each (a later one of
    // a kind replaces an earlier one), null when none qualifies.
    ordered_json to_json() const;
    bool from_json(const ordered_json& j, bool headerOnly);
};

struct Analysis {
    boost::uuids::uuid id{};  // nil until the analysis ends; names the file
    AircraftConfig aircraft;  // the profile used; from a file, only its header
    std::optional<Approach> app;
    std::vector<Touchdown> touchdowns;  // in time order
    Touchdown_combined touchdown_combined;
    std::optional<Rollout> rollout;
    Rwy_struct rwy;
    Apt_struct apt;
    bool va = false;        // the profile was the virtual airline's download
    bool official = false;  // the profile was the product repository's download
    // The profile exactly as a report file held it: written back unchanged,
    // so that saving a report read from a file loses nothing of it.
    std::shared_ptr<const ordered_json> storedAircraft;

    // Approach and rollout both present: only then are requirements judged.
    bool complete() const { return app.has_value() && rollout.has_value(); }
    ordered_json to_json() const;
    // Reads "id", "app", "rollout", "apt", "rwy", "aircraft",
    // "aircraft_profile_type", "touchdowns", then rebuilds the summary.
    bool from_json(const ordered_json& j, bool headerOnly);
};

class Report {
public:
    // False when a file's hash did not match or its own keys could not be
    // read; such a report is never saved.
    bool valid = true;
    semver::version version;  // of the plug-in that made the report
    std::string virtual_airline;
    // The virtual airline's upload state; in memory only, never in a file.
    std::optional<ordered_json> serverStatus;
    Analysis analysis;
    std::vector<RequirementGroupResult> messages;  // only a complete report has any

    bool complete() const { return analysis.complete(); }

    // The report document, ending with its integrity hash.
    ordered_json to_json() const;
    // True only when the document's hash matches the rest of it.
    bool from_json(const ordered_json& document, bool headerOnly);

    // Writes "<id>.report" into the reports folder (created when missing; the
    // folders above it must exist), replacing a file of that name atomically.
    // False, after an ERROR line, when the report is invalid or nothing was written.
    bool save();
    // Fills this fresh report from a file. False (the report is then unusable)
    // when an existing file cannot be read or is not JSON; otherwise true, with
    // `valid` telling whether the hash and the report's own keys were good. A
    // missing file gives true and `valid` false.
    bool load(const std::string& path);

    // Files the upload of this report with the request queue: a POST of the
    // report file's text to the server's target followed by "/new". Only a
    // virtual airline's server has its reply come back (processServerResponse).
    // A disabled server gets an ERROR line and nothing is filed. Any thread.
    void sendToServer(Report_server server) const;
    // The reply to the upload of the report `id` (simulator thread): read, then
    // stored as the upload state of the listed report with that identifier,
    // under the recorder's reportsLock; dropped when no listed report has it.
    static void processServerResponse(const boost::uuids::uuid& id, const std::optional<std::string>& result);
    // The same for an answer the request queue's worker has read already.
    static void processServerResponse(const boost::uuids::uuid& id, const ServerAnswer& answer);

private:
    // Reads a document that is this report's to change: its "hash" is taken out.
    bool fromDocument(ordered_json& document, bool headerOnly);
};
