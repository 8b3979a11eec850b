// Printing the summary of a flight.
#include "tools/fly/Summary.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "tools/fly/WindowPictures.h"

namespace fly {
namespace {

using nlohmann::json;

// Why the plug-in's sink rate reads steeper than the truth's, and by how
// much in this flight (it varies with the scenario and the frame time).
std::string sinkRateNote(std::optional<double> pluginFpm, double trueFpm) {
    std::string note =
        "(the plug-in's sink rate is its steepest smoothed vertical speed from the contact to the first frame past "
        "1.5 s";
    if (pluginFpm && trueFpm < 0) {
        const double percent = std::round((*pluginFpm / trueFpm - 1) * 1000) / 10;
        char text[64];
        std::snprintf(text, sizeof text, "%.1f %% %s than", std::fabs(percent), percent < 0 ? "shallower" : "steeper");
        note += std::string(": here ") + (percent == 0 ? "the same as" : text) + " the true rate at contact";
    }
    return note + ")";
}

std::string frequency(int freq) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", freq / 100, freq % 100);
    return text;
}

std::string fixed(double value, int decimals, const char* unit) {
    if (std::round(value * std::pow(10.0, decimals)) == 0) value = 0;  // never "-0"
    char text[48];
    std::snprintf(text, sizeof text, "%.*f%s", decimals, value, unit);
    return text;
}

std::string side(double centerline) {
    if (std::fabs(centerline) < 0.05) return "on the centre line";
    return fixed(std::fabs(centerline), 1, " m ") + (centerline < 0 ? "left" : "right");
}

std::optional<json> readReport(const std::string& file) {
    std::ifstream in(file);
    json report = json::parse(in, nullptr, false);
    if (report.is_discarded() || !report.is_object()) return std::nullopt;
    return report;
}

// A member of a report's object, null when there is none.
const json& member(const json& j, const char* key) {
    static const json none;
    if (!j.is_object()) return none;
    const auto it = j.find(key);
    return it == j.end() ? none : *it;
}

std::string text(const json& j, const char* key, const std::string& fallback) {
    const json& m = member(j, key);
    return m.is_string() ? m.get<std::string>() : fallback;
}

// A number of the report, when it holds one (sentinels included, as saved).
std::optional<double> number(const json& j, const char* key) {
    const json& m = member(j, key);
    if (!m.is_number()) return std::nullopt;
    return m.get<double>();
}

// "STABLE" or "UNSTABLE" (a Warning group failed), then the failed groups by
// type, Warnings first: "STABLE, Caution failed: Less than 400 fpm",
// "UNSTABLE, Warning failed: Below 150 kn, Descent; Caution failed: Less than
// 400 fpm"; or why the landing was not judged.
std::string verdict(const json& report) {
    const auto messages = report.find("messages");
    if (messages == report.end() || !messages->is_array() || messages->empty())
        return "not judged (no requirement results in the report)";
    static const char* const kTypes[] = {"Info", "Caution", "Warning"};
    constexpr int kWarning = 2;
    std::map<int, std::string> failed;  // names by type
    for (const json& group : *messages) {
        const json& passed = member(group, "primary");
        if (!passed.is_boolean() || passed.get<bool>()) continue;
        const int type = static_cast<int>(std::clamp(number(group, "type").value_or(kWarning), -1e9, 1e9));
        std::string& names = failed[type];
        names += (names.empty() ? "" : ", ") + text(group, "name", "?");
    }
    std::string result = failed.count(kWarning) ? "UNSTABLE" : "STABLE";
    std::string separator = ", ";
    const auto list = [&](int type) {
        const std::string name = type >= 0 && type <= kWarning ? kTypes[type] : "type " + std::to_string(type);
        result += separator + name + " failed: " + failed[type];
        separator = "; ";
    };
    for (int type = kWarning; type >= 0; --type)
        if (failed.count(type)) list(type);
    for (const auto& entry : failed)
        if (entry.first < 0 || entry.first > kWarning) list(entry.first);
    return result;
}

// How the flight ended, from its last frame: "in the air after the
// touch-and-go, climbing through 1702 ft", "on the runway, moving at 40 kn",
// "off the runway (231 m from its centre line), stopped with the engines
// running", "at the gate, stopped with the engines off".
std::string howTheFlightEnded(const RunResult& r) {
    const FlightEnd& end = r.end;
    if (!end.onGround) {
        const long long rate = std::llround(end.verticalSpeedFpm);
        return std::string("in the air after the ") + (r.truth.touchdowns.empty() ? "go-around" : "touch-and-go") +
               (rate > 0 ? ", climbing through " : rate < 0 ? ", descending through " : ", at ") + whole(end.aglFt) +
               " ft";
    }
    const bool stopped = end.groundspeedKn < 1;
    const std::string motion = stopped
                                   ? std::string("stopped with the engines ") + (end.enginesRunning ? "running" : "off")
                                   : "moving at " + whole(end.groundspeedKn) + " kn";
    if (end.onRunway) return "on the runway, " + motion;
    if (stopped && !end.enginesRunning) return "at the gate, " + motion;
    return "off the runway (" + whole(std::fabs(end.centerlineM)) + " m from its centre line), " + motion;
}

// Why no report window showed although a report was made (the modes as the
// settings window names them). Modes 2 and 3 wait for where the flight
// ended; "though" where it reached what they wait for.
std::string reportWindowMissing(const RunResult& r, double runwayWidthM) {
    const std::string mode = "the settings' report show mode ";
    const FlightEnd& end = r.end;
    const auto waited = [&](bool reached, const char* setting) {
        return (reached ? "none showed, though " + mode + setting + " and"
                        : "none: " + mode + setting + ", and") +
               " the flight ended " + howTheFlightEnded(r);
    };
    switch (r.reportShowMode) {
        case 0:
            return "none: " + mode + "is 0 (never)";
        case 1:
            return "none showed, though " + mode + "is 1 (below taxi speed)";
        case 2:
            // The plug-in's runway is vacated beyond its width + 30 m from the centre line.
            return waited(std::fabs(end.centerlineM) > runwayWidthM + 30, "is 2 (runway vacated)");
        case 3:
            return waited(end.onGround && end.groundspeedKn < 1 && !end.enginesRunning, "is 3 (at gate)");
        default:
            return "none: " + mode + std::to_string(r.reportShowMode) +
                   " is no mode (0 never, 1 below taxi speed, 2 runway vacated, 3 at gate)";
    }
}

void row(std::FILE* out, const std::string& label, const std::string& plugin, const std::string& truth) {
    if (truth.empty())
        std::fprintf(out, "  %-16s %s\n", label.c_str(), plugin.c_str());
    else
        std::fprintf(out, "  %-16s %-34s %s\n", label.c_str(), plugin.c_str(), truth.c_str());
}

// The file names of the report windows' pictures the flight took.
std::string reportPictures(const RunResult& r) {
    std::string names;
    for (const std::string& picture : r.pictures) {
        const std::string name = std::filesystem::path(picture).filename().string();
        if (name != kShortReportPicture && name != kDetailedReportPicture) continue;
        names += (names.empty() ? "" : " and ") + name;
    }
    return names;
}

// What the plug-in made of the flight beside the truth: from its saved
// report when there is one, else from what it published.
void printFigures(std::FILE* out, const Airfield& field, bool aidTuned, const RunResult& r,
                  const std::optional<json>& report) {
    const json& analysis = report ? member(*report, "analysis") : member(json(), "");
    const Detected& d = r.detected;
    const auto live = [&](const std::string& s) {
        return d.published ? (s.empty() ? std::string("none") : s) : std::string("(not published)");
    };

    // Where: the report's runway, else what was published on the ground, else
    // where the aircraft flew lowest with one published on the approach, else
    // after its lowest point (a go-around's climb), said so.
    std::string airport = live(d.airport), runway = live(d.runway), publishedAfterLowest;
    if (report) {
        airport = text(member(analysis, "apt"), "icao", "none");
        runway = text(member(member(analysis, "rwy"), "begin"), "name", "none");
    } else if (d.airport.empty() && d.onApproach.seen()) {
        const std::string when = " (published at " + whole(d.onApproach.aglFt) + " ft)";
        airport = d.onApproach.airport + when;
        runway = d.onApproach.runway + when;
    } else if (d.airport.empty() && d.afterLowest.seen()) {
        // Not from the approach: said so in the column, and when on a line of its own.
        airport = d.afterLowest.airport + " (after the lowest point)";
        runway = d.afterLowest.runway + " (after the lowest point)";
        publishedAfterLowest = std::string(d.afterLowest.verticalSpeedFpm > 0 ? "climbing through " : "at ") +
                               whole(d.afterLowest.aglFt) + " ft, after the lowest point of " +
                               whole(d.lowestAglFt) + " ft";
    }
    row(out, "airport", airport, field.runway.airportIcao + " (" + field.runway.airportName + ")");
    row(out, "runway", runway, field.runway.name);
    if (!publishedAfterLowest.empty()) row(out, "published", publishedAfterLowest, "");

    // The approach aid the report names, else what was published on the approach.
    std::string detectedAid = d.locIdent.empty() ? std::string() : d.locIdent + " " + frequency(d.locFreq);
    if (!detectedAid.empty() && d.gsAngle > 0) detectedAid += " GS " + fixed(d.gsAngle, 2, "");
    detectedAid = live(detectedAid);
    const json& nav = member(member(analysis, "app"), "nav");
    if (report && nav.is_object()) {
        const json& loc = member(nav, "loc");
        detectedAid = "none";
        const std::optional<double> freq = number(loc, "freq"), angle = number(member(nav, "gs"), "gs_angle");
        if (member(loc, "ident").is_string() && freq) {
            detectedAid = text(loc, "ident", "") + " " + frequency(static_cast<int>(*freq));
            if (angle) detectedAid += " GS " + fixed(*angle, 2, "");
        }
    }
    std::string trueAid = "none (visual)";
    if (aidTuned && field.aid) {
        trueAid = std::string(field.aid->isIls() ? "ILS " : "LOC ") + field.aid->loc.ident + " " +
                  frequency(field.aid->loc.freq);
        if (field.aid->gs) trueAid += " GS " + fixed(field.aid->gs->angleDeg, 2, "");
    }
    row(out, "approach aid", detectedAid, trueAid);

    std::optional<double> sinkRate;  // the plug-in's, as the table shows it
    const json& touchdowns = member(analysis, "touchdowns");
    const std::size_t reported = touchdowns.is_array() ? touchdowns.size() : 0;
    row(out, "touchdowns", report ? std::to_string(reported) : "-", std::to_string(r.truth.touchdowns.size()));
    if (!r.truth.touchdowns.empty() || reported > 0) {
        const json& first = reported > 0 ? touchdowns[0] : member(json(), "");
        const bool t = !r.truth.touchdowns.empty();
        const scenario::TouchdownTruth td = t ? r.truth.touchdowns[0] : scenario::TouchdownTruth();
        const auto figure = [&](const char* key, int decimals, const char* unit) {
            const std::optional<double> v = number(first, key);
            return v ? fixed(*v, decimals, unit) : std::string("-");
        };
        const std::optional<double> centre = number(first, "centerline_dist");
        // A report made but not saved: the published vertical speed it takes the sink rate from.
        sinkRate = number(first, "fpm_agl");
        if (!report && r.reportsMade > 0 && d.sinkRateFpm) sinkRate = d.sinkRateFpm;
        row(out, "sink rate", sinkRate ? fixed(*sinkRate, 0, " fpm") : "-", t ? fixed(td.vsAtContactFpm, 0, " fpm") : "-");
        row(out, "G", figure("g_vertical", 2, " G"), t ? fixed(td.gLoad, 2, " G") : "-");
        row(out, "threshold dist", figure("threshold_dist", 0, " m"), t ? fixed(td.thresholdM, 0, " m") : "-");
        row(out, "centre line", centre ? side(*centre) : "-", t ? side(td.centerlineM) : "-");
        row(out, "speed (IAS)", figure("kias", 1, " kn"), t ? fixed(td.indicatedKn, 1, " kn") : "-");
    }
    const json& rollout = member(analysis, "rollout");
    const bool trueGoAround = r.truth.touchdowns.empty() || r.truth.airborneAfterTouchdown;
    const json& goAround = member(rollout, "go_around");
    row(out, "go-around", goAround.is_boolean() ? (goAround.get<bool>() ? "yes" : "no") : "-",
        trueGoAround ? "yes" : "no");
    if (report) row(out, "approach", verdict(*report), "");
    if (!r.truth.touchdowns.empty() && (report || (r.reportsMade > 0 && d.sinkRateFpm)))
        std::fprintf(out, "  %s\n", sinkRateNote(sinkRate, r.truth.touchdowns[0].vsAtContactFpm).c_str());
}

// Whether the plug-in made, showed and saved a report, and why not.
void printReportRows(std::FILE* out, const Airfield& field, const RunResult& r) {
    const bool made = r.reportsMade > 0 || !r.reports.empty();
    if (made && !r.reportShown) row(out, "report window", reportWindowMissing(r, field.runway.widthM), "");
    for (const std::string& file : r.reports) row(out, "report", file, "");
    if (!r.reports.empty()) return;
    if (!made) {
        row(out, "report",
            r.truth.touchdowns.empty() ? "none: the aircraft never touched down, and the plug-in reports landings"
                                       : "none: the plug-in made no report of the landing (Log.txt tells what it did)",
            "");
        return;
    }
    const std::string why = r.reportAutoSave ? "the plug-in could not save it (Log.txt says why)"
                                             : "automatic saving is off in the settings (\"Auto-save reports\", "
                                               "\"auto_save\" in general.cfg)";
    row(out, "report", std::string(r.reportShown ? "made and shown" : "made") + ", not saved: " + why, "");
    const std::string pictures = reportPictures(r);
    row(out, "figures",
        "with no report file, the sink rate is the plug-in's published vertical speed; " +
            (pictures.empty() ? std::string("nothing else of the report was shown or saved")
                              : "the rest of the report is in " + pictures),
        "");
}

}  // namespace

std::string whole(double value) {
    const long long rounded = std::llround(value);
    return std::to_string(rounded);
}

void printSummary(std::FILE* out, const SummaryHeading& h, const Airfield& field, bool aidTuned,
                  const RunResult& r) {
    std::fprintf(out, "\n%s flew %s at %s runway %s, seed %llu: %d frames of %.4f s\n",
                 r.pluginName.empty() ? "the plug-in" : r.pluginName.c_str(), h.scenario.c_str(), h.airport.c_str(),
                 h.runway.c_str(), h.seed, r.frames, h.dt);
    row(out, "", "the plug-in", "truth");
    std::optional<json> report;
    if (!r.reports.empty()) report = readReport(r.reports.back());
    printFigures(out, field, aidTuned, r, report);
    printReportRows(out, field, r);
    for (const std::string& picture : r.pictures) row(out, "picture", picture, "");
    if (!r.traceFile.empty()) row(out, "trace", r.traceFile, "");
    if (!r.truthFile.empty()) row(out, "truth", r.truthFile, "");
    if (!r.aircraftProfile.empty())
        row(out, "profile",
            r.aircraftProfile + (r.folderProfile ? " (the simulator folder's, copied)" : " (the tool's own)"), "");
    if (!h.online.empty()) row(out, "online services", h.online, "");
    std::fprintf(out, "  results in %s (the simulator's Log.txt, the plug-in's Output/)\n", h.folder.c_str());
}

}  // namespace fly
