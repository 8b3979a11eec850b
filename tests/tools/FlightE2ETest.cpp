// Every scenario flown at the fixture airport through the headless host with
// the real plug-in loaded, checked against the scenario's truth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "FixtureAirfield.h"
#include "FixtureRunway.h"
#include "core/PublishedDatarefs.h"
#include "tools/fly/FlightRun.h"
#include "tools/fly/SimFolder.h"
#include "tools/scenario/Geo.h"

namespace fs = std::filesystem;
using namespace scenario;

namespace {

// Frames of 0.05 s keep each flight to a second or two; the recorder still runs every frame near the ground.
constexpr double kDt = 0.05;
constexpr double kStartNm = 3.0;

struct Trace {
    std::map<std::string, std::size_t> column;
    std::vector<std::vector<std::string>> rows;

    const std::string& at(std::size_t row, const std::string& name) const { return rows[row][column.at(name)]; }
    double number(std::size_t row, const std::string& name) const { return std::atof(at(row, name).c_str()); }
};

std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

Trace readTrace(const fs::path& file) {
    Trace trace;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = splitCsv(line);
    for (std::size_t i = 0; i < header.size(); ++i) trace.column[header[i]] = i;
    while (std::getline(in, line)) trace.rows.push_back(splitCsv(line));
    return trace;
}

// Great-circle distance in nautical miles on the 6371 km sphere.
double distanceNm(double lat1, double lon1, double lat2, double lon2) {
    const double p1 = lat1 * kDegToRad, p2 = lat2 * kDegToRad;
    const double h = std::pow(std::sin((p2 - p1) / 2), 2) +
                     std::cos(p1) * std::cos(p2) * std::pow(std::sin((lon2 - lon1) * kDegToRad / 2), 2);
    return 2 * std::asin(std::sqrt(h)) * 6371.0 / 1.852;
}

class FlightThroughHost : public ::testing::Test {
protected:
    void TearDown() override {
        simhost::Host::instance().reset();
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }

    // A fresh flight folder, and the options of a flight of the scenario in it.
    fly::RunOptions prepare(Kind kind) {
        char pattern[] = "/tmp/glideward-flight-XXXXXX";
        folder = mkdtemp(pattern);
        fly::prepareFlightFolder(GW_FIXTURES_DIR "/sim", folder);
        fly::RunOptions options;
        options.pluginPath = GW_PLUGIN;
        options.folder = folder.string();
        options.dt = kDt;
        options.flight.kind = kind;
        options.flight.seed = 11;
        options.flight.startDistanceNm = kStartNm;
        field = fixtureAirfield(kind);
        return options;
    }

    fly::RunResult fly(Kind kind,
                       std::function<void(const State&, simhost::Plugin&)> afterFrame = nullptr) {
        fly::RunOptions options = prepare(kind);
        options.afterFrame = std::move(afterFrame);
        const fly::RunResult result = fly::runFlight(field.runway, field.aid, options);
        trace = readTrace(folder / "trace.csv");
        std::ifstream truthFile(folder / "truth.json");
        truth = nlohmann::json::parse(truthFile);
        return result;
    }

    // The host saw nothing wrong: no SDK call off the main thread, no fault, nothing left registered.
    static void expectCleanRun(const fly::RunResult& r) {
        ASSERT_TRUE(r.loaded) << r.error;
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_TRUE(r.offMainThreadCalls.empty()) << r.offMainThreadCalls.front();
        EXPECT_TRUE(r.faults.empty()) << r.faults.front();
        EXPECT_TRUE(r.leftRegistered.empty()) << r.leftRegistered;
    }

    // The true track over the frames around a row; empty while standing still.
    std::optional<double> trueTrack(std::size_t i) const {
        if (i == 0 || i + 1 >= trace.rows.size()) return std::nullopt;
        const LocalFrame frame({trace.number(i - 1, "true_lat"), trace.number(i - 1, "true_lon")});
        const Vec2 moved = frame.toPlane({trace.number(i + 1, "true_lat"), trace.number(i + 1, "true_lon")});
        if (length(moved) < 0.05) return std::nullopt;
        return bearingOf(moved);
    }

    // On the runway, the published centre-line offset and threshold distance
    // are those of the truth, within 3 m and 10 m. Detection takes a runway
    // only while the aircraft tracks within 30 degrees of its heading, so the
    // turn off the runway is not checked.
    void expectRunwayFollowed(double fromTime = 0) const {
        const Runway& runway = field.runway;
        const LocalFrame frame(runway.begin);
        const double runwayHeading = bearingOf(frame.toPlane(runway.end));
        int checked = 0;
        for (std::size_t i = 0; i < trace.rows.size(); ++i) {
            if (trace.number(i, "time") < fromTime || trace.at(i, "true_on_ground") != "1") continue;
            const double cte = trace.number(i, "true_cte_m");
            const double atd = trace.number(i, "true_atd_m");
            if (std::fabs(cte) > runway.widthM / 2 || atd < 0 || atd > 3000) continue;
            const std::optional<double> track = trueTrack(i);
            if (!track || std::fabs(foldDegrees(*track - runwayHeading)) > 30) continue;
            SCOPED_TRACE("at " + trace.at(i, "time") + " s");
            ASSERT_EQ(trace.at(i, "kelvo/glideward/live/runway/detected"), "1");
            ASSERT_EQ(trace.at(i, "kelvo/glideward/live/airport/icao"), runway.airportIcao);
            ASSERT_EQ(trace.at(i, "kelvo/glideward/live/runway/name"), runway.name);
            ASSERT_NEAR(trace.number(i, "kelvo/glideward/live/runway/cte"), cte, 3.0);
            ASSERT_NEAR(trace.number(i, "kelvo/glideward/live/runway/atd"), atd, 10.0);
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }

    // On the approach with NAV1 on the runway's localizer, the published
    // localizer and glideslope (none without one) are the runway's, at the
    // distances of the flown positions.
    void expectIlsFollowed(double fromTime) const {
        ASSERT_TRUE(field.aid);
        const ApproachAid& ils = *field.aid;
        int checked = 0;
        for (std::size_t i = 0; i < trace.rows.size(); ++i) {
            if (trace.number(i, "time") < fromTime || trace.at(i, "true_on_ground") == "1" ||
                trace.number(i, "true_atd_m") > 0)
                continue;
            SCOPED_TRACE("at " + trace.at(i, "time") + " s");
            const double lat = trace.number(i, "true_lat"), lon = trace.number(i, "true_lon");
            ASSERT_EQ(trace.at(i, "kelvo/glideward/live/app/loc/ident"), ils.loc.ident);
            ASSERT_EQ(trace.at(i, "kelvo/glideward/live/app/loc/freq"), std::to_string(ils.loc.freq));
            ASSERT_EQ(trace.at(i, "kelvo/glideward/live/app/loc/runway"), field.runway.name);
            ASSERT_NEAR(trace.number(i, "kelvo/glideward/live/app/loc/bearing_true"), ils.loc.courseTrue, 0.01);
            ASSERT_NEAR(trace.number(i, "kelvo/glideward/live/app/loc/distance"),
                        distanceNm(lat, lon, ils.loc.position.lat, ils.loc.position.lon), 0.01);
            if (!ils.gs) {
                ASSERT_NE(trace.at(i, "kelvo/glideward/live/app/gs/type"), "6");
                ++checked;
                continue;
            }
            ASSERT_EQ(trace.at(i, "kelvo/glideward/live/app/gs/type"), "6");
            ASSERT_NEAR(trace.number(i, "kelvo/glideward/live/app/gs/angle"), 3.0, 0.001);
            ASSERT_NEAR(trace.number(i, "kelvo/glideward/live/app/gs/distance"),
                        distanceNm(lat, lon, ils.gs->position.lat, ils.gs->position.lon), 0.01);
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }

    // The trace's rows of the frames the aircraft was held before the flight: the first ones.
    std::size_t heldRows() const {
        std::size_t held = 0;
        while (held < trace.rows.size() && trace.number(held, "time") < 0) ++held;
        return held;
    }

    fs::path folder;
    fly::Airfield field;
    Trace trace;
    nlohmann::json truth;
};

// Each scenario flown once, and every property of that one flight checked:
// each check is its own function, so a failed one still lets the others run.
class EveryScenarioThroughHost : public FlightThroughHost, public ::testing::WithParamInterface<KindInfo> {
protected:
    // One row per frame, the first before the first frame (after the rows of
    // the hold before it); the true columns, then every published dataref by
    // name. The truth names the scenario, its runway and its touchdowns, which
    // the trace shows too. The host's log is the flight's Log.txt, and the
    // plug-in wrote into it.
    void expectTraceAndTruthWritten(const KindInfo& kind, const fly::RunResult& r) const {
        ASSERT_EQ(trace.rows.size() - heldRows(), static_cast<std::size_t>(r.frames) + 1);
        EXPECT_EQ(trace.column.size(), 9 + published::all().size());
        for (const published::Dataref& dataref : published::all())
            EXPECT_TRUE(trace.column.count(dataref.name)) << dataref.name;
        EXPECT_NEAR(trace.number(trace.rows.size() - 1, "time"), r.frames * kDt, 1e-3);

        EXPECT_EQ(truth["scenario"], kind.name);
        EXPECT_EQ(truth["airport"]["icao"], field.runway.airportIcao);
        EXPECT_EQ(truth["runway"]["name"], field.runway.name);
        EXPECT_EQ(truth["touchdowns"].size(), r.truth.touchdowns.size());
        EXPECT_EQ(truth["approach_aid"].is_null(), !kind.tunesIls);
        EXPECT_EQ(truth["nav1_freq"], kind.tunesIls ? field.aid->loc.freq : 0);
        // The truth's touchdowns are in the trace too: the first on-ground row.
        for (const auto& td : truth["touchdowns"]) {
            bool found = false;
            for (std::size_t i = 1; i < trace.rows.size() && !found; ++i)
                found = std::fabs(trace.number(i, "time") - td["time_s"].get<double>()) < 1e-3 &&
                        trace.at(i, "true_on_ground") == "1" && trace.at(i - 1, "true_on_ground") == "0";
            EXPECT_TRUE(found) << td.dump();
        }

        std::ifstream log(folder / "Log.txt");
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_NE(text.str().find("Glideward"), std::string::npos);
        EXPECT_TRUE(fs::is_directory(folder / "Output/preferences"));
    }

    // The published runway and approach follow the truth.
    void expectRunwayAndApproachPublished(const KindInfo& kind, const fly::RunResult& r) const {
        if (!r.truth.touchdowns.empty()) {
            EXPECT_EQ(r.detected.airport, field.runway.airportIcao);
            EXPECT_EQ(r.detected.runway, field.runway.name);
            expectRunwayFollowed();
        }
        // Lined up on the final, the runway is published before the wheels
        // touch; a go-around at 200 ft turns away before that, and the runway
        // is published only over it, climbing.
        const bool goAround = kind.kind == Kind::GoAround;
        const fly::Sighting& seen = goAround ? r.detected.afterLowest : r.detected.onApproach;
        EXPECT_EQ(seen.airport, field.runway.airportIcao);
        EXPECT_EQ(seen.runway, field.runway.name);
        if (goAround) {
            EXPECT_FALSE(r.detected.onApproach.seen()) << r.detected.onApproach.aglFt;
            EXPECT_GT(seen.verticalSpeedFpm, 0);
            EXPECT_GT(seen.aglFt, r.detected.lowestAglFt);
        }
        if (kind.tunesIls) {
            EXPECT_EQ(r.detected.locIdent, field.aid->loc.ident);
            // The nearby navaids are known from 15 s on.
            expectIlsFollowed(25);
        } else {
            for (std::size_t i = 0; i < trace.rows.size(); ++i)
                ASSERT_EQ(trace.at(i, "kelvo/glideward/live/app/loc/ident"), "") << trace.at(i, "time");
        }
    }

    // Where the flight ended is the trace's last row: climbing away after a
    // touch-and-go or a go-around; else stopped off the runway, with the
    // engines off only after taxi-to-gate.
    void expectEndAsTraced(const KindInfo& kind, const fly::RunResult& r) const {
        const std::size_t last = trace.rows.size() - 1;
        EXPECT_EQ(r.end.onGround, trace.at(last, "true_on_ground") == "1");
        EXPECT_NEAR(r.end.aglFt, trace.number(last, "true_agl_ft"), 0.01);
        EXPECT_NEAR(r.end.verticalSpeedFpm, trace.number(last, "true_vs_fpm"), 0.01);
        EXPECT_NEAR(r.end.centerlineM, trace.number(last, "true_cte_m"), 0.01);
        const bool inTheAir = kind.kind == Kind::TouchAndGo || kind.kind == Kind::GoAround;
        EXPECT_EQ(r.end.onGround, !inTheAir);
        if (inTheAir) {
            EXPECT_GT(r.end.verticalSpeedFpm, 0);
        } else {
            EXPECT_FALSE(r.end.onRunway);
            EXPECT_LT(r.end.groundspeedKn, 1);
            EXPECT_EQ(r.end.enginesRunning, kind.kind != Kind::TaxiToGate);
        }
    }

    // The flight phase follows the flight: the phase changes and the recording
    // ends the plug-in logged, in order.
    void expectPhasesLogged(const KindInfo& kind) const {
        const std::vector<std::string> landing = {"DEP -> FLIGHT", "FLIGHT -> ROLLOUT", "ROLLOUT -> TAXI",
                                                  "Recording finished. Total: 1"};
        const std::map<std::string, std::vector<std::string>> expected = {
            {"ils-landing", landing},
            {"loc-landing", landing},
            {"visual-landing", landing},
            {"fast-approach", landing},
            {"crosswind", landing},
            {"bounce", landing},  // the bounce stays far below 100 ft: one rollout
            {"touch-and-go",
             {"DEP -> FLIGHT", "FLIGHT -> ROLLOUT", "ROLLOUT -> FLIGHT", "Recording finished. Total: 1"}},
            {"go-around", {"DEP -> FLIGHT"}},
            {"taxi-to-gate", {"DEP -> FLIGHT", "FLIGHT -> ROLLOUT", "ROLLOUT -> TAXI",
                              "Recording finished. Total: 1", "TAXI -> GATE"}},
        };
        ASSERT_EQ(expected.count(kind.name), 1u) << kind.name;
        std::ifstream log(folder / "Log.txt");
        const std::string level = "[DEBUG] ";
        const std::string change = level + "Phase change: ";
        std::vector<std::string> seen;
        for (std::string line; std::getline(log, line);) {
            if (const auto at = line.find(change); at != std::string::npos)
                seen.push_back(line.substr(at + change.size()));
            else if (const auto end = line.find(level + "Recording finished"); end != std::string::npos)
                seen.push_back(line.substr(end + level.size()));
        }
        EXPECT_EQ(seen, expected.at(kind.name));
    }
};

}  // namespace

TEST_P(EveryScenarioThroughHost, FliesCleanlyAndEveryOutputFollowsTheTruth) {
    const KindInfo kind = GetParam();
    const fly::RunResult r = fly(kind.kind);
    ASSERT_NO_FATAL_FAILURE(expectCleanRun(r));
    {
        SCOPED_TRACE("trace and truth");
        expectTraceAndTruthWritten(kind, r);
    }
    {
        SCOPED_TRACE("published runway and approach");
        expectRunwayAndApproachPublished(kind, r);
    }
    {
        SCOPED_TRACE("where the flight ended");
        expectEndAsTraced(kind, r);
    }
    {
        SCOPED_TRACE("flight phase");
        expectPhasesLogged(kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, EveryScenarioThroughHost, ::testing::ValuesIn(kinds()), nameOf);

TEST_F(FlightThroughHost, DisableAndEnableInMidFlightRecovers) {
    bool disabled = false, enabledAgain = false;
    const fly::RunResult r = fly(Kind::IlsLanding, [&](const State& s, simhost::Plugin& plugin) {
        if (!disabled && s.time >= 30) {
            plugin.disable();
            disabled = true;
        } else if (disabled && !enabledAgain && s.time >= 35) {
            ASSERT_TRUE(plugin.enable());
            enabledAgain = true;
        }
    });
    ASSERT_TRUE(enabledAgain);
    expectCleanRun(r);
    ASSERT_EQ(r.truth.touchdowns.size(), 1u);
    // Detection is back: the approach from 30 s after the re-enable, the runway after the landing.
    expectIlsFollowed(65);
    expectRunwayFollowed(65);
}

namespace {

// The report files the plug-in saved in the flight's simulator folder.
std::vector<fs::path> savedReports(const fs::path& simFolder) {
    std::vector<fs::path> files;
    const fs::path reports = simFolder / "Output/preferences/Glideward/reports";
    if (!fs::is_directory(reports)) return files;
    for (const auto& entry : fs::directory_iterator(reports))
        if (entry.path().extension() == ".report") files.push_back(entry.path());
    return files;
}

int linesWith(const fs::path& file, const std::string& text) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
}

}  // namespace

// One landing, one report: listed once, saved once, on the runway flown.
TEST_F(FlightThroughHost, ALandingEndsInExactlyOneListedAndSavedReport) {
    const fly::RunResult r = fly(Kind::IlsLanding);
    expectCleanRun(r);
    EXPECT_EQ(linesWith(folder / "Log.txt", "[INFO] New report ready!"), 1);
    const std::vector<fs::path> reports = savedReports(folder);
    ASSERT_EQ(reports.size(), 1u);
    std::ifstream file(reports[0]);
    const nlohmann::json report = nlohmann::json::parse(file);
    EXPECT_EQ(report["analysis"]["apt"]["icao"], "XGAA");
    EXPECT_EQ(report["analysis"]["rwy"]["begin"]["name"], "27R");
    EXPECT_EQ(report["analysis"]["touchdowns"].size(), r.truth.touchdowns.size());
}

// The plug-in disabled right after the landing was handed to its analysis
// (in TAXI): the disable waits for the analysis, so the report is listed and
// saved before the plug-in goes.
TEST_F(FlightThroughHost, ADisableRightAfterTheHandOverStillListsAndSavesTheReport) {
    bool disabled = false, readyAtDisable = false;
    std::size_t savedAtDisable = 0;
    const fly::RunResult r = fly(Kind::IlsLanding, [&](const State&, simhost::Plugin& plugin) {
        simhost::Host& host = simhost::Host::instance();
        if (disabled || !host.logContains("Phase change: ROLLOUT -> TAXI")) return;
        plugin.disable();
        disabled = true;
        readyAtDisable = host.logContains("[INFO] New report ready!");
        savedAtDisable = savedReports(folder).size();
    });
    expectCleanRun(r);
    ASSERT_TRUE(disabled);
    EXPECT_TRUE(readyAtDisable);
    EXPECT_EQ(savedAtDisable, 1u);
    EXPECT_EQ(linesWith(folder / "Log.txt", "analyses still running"), 0);
    EXPECT_EQ(savedReports(folder).size(), 1u);
}

// A file the flight could not write is reported and not listed as a result:
// here truth.json and the short report's picture are folders already. (The
// flight starts descending below 1500 ft: the approach monitor shows
// "STABLE" for its first 3 s.)
TEST_F(FlightThroughHost, FilesThatCannotBeWrittenAreNotListed) {
    const fly::RunOptions options = prepare(Kind::VisualLanding);
    fs::create_directories(folder / "truth.json");
    fs::create_directories(folder / "short-report.png");
    const fly::RunResult r = fly::runFlight(field.runway, field.aid, options);
    ASSERT_TRUE(r.loaded);
    EXPECT_NE(r.error.find("could not write"), std::string::npos) << r.error;
    EXPECT_TRUE(r.truthFile.empty());
    EXPECT_EQ(r.traceFile, (folder / "trace.csv").string());
    std::vector<std::string> names;
    for (const std::string& picture : r.pictures) names.push_back(fs::path(picture).filename());
    EXPECT_EQ(names, (std::vector<std::string>{"approach-monitor.png", "touchdown-indicator.png", "detailed-report.png"}));
    EXPECT_EQ(r.reports.size(), 1u);
}

// While the plug-in loads its navigation data the aircraft is held at the
// flight's first position, with no motion: the host shows no vertical speed
// and no groundspeed, and what the plug-in publishes meanwhile is in the
// trace, each frame a row counted back from the flight's start. Here the
// hold is below 1600 ft, where the approach monitor checks a descent.
TEST_F(FlightThroughHost, TheHoldBeforeTheFlightIsTracedWithoutMotion) {
    const fly::RunResult r = fly(Kind::IlsLanding);
    expectCleanRun(r);
    const std::size_t held = heldRows();
    // The hold lasts at least the 11 s of the plug-in's first nearby searches.
    ASSERT_GE(held, static_cast<std::size_t>(11 / kDt)) << trace.at(0, "time");
    const double startAgl = trace.number(held, "true_agl_ft");
    ASSERT_LT(startAgl, 1600);
    EXPECT_LT(trace.number(held, "true_vs_fpm"), -500) << "the flight starts descending";
    for (std::size_t i = 0; i < held; ++i) {
        SCOPED_TRACE("at " + trace.at(i, "time") + " s");
        ASSERT_NEAR(trace.number(i, "time"), -static_cast<double>(held - i) * kDt, 1e-3);
        ASSERT_EQ(trace.at(i, "true_lat"), trace.at(held, "true_lat"));
        ASSERT_EQ(trace.at(i, "true_lon"), trace.at(held, "true_lon"));
        ASSERT_EQ(trace.number(i, "true_agl_ft"), startAgl);
        ASSERT_EQ(trace.number(i, "true_vs_fpm"), 0);
        ASSERT_EQ(trace.number(i, "true_ias_kn"), trace.number(held, "true_ias_kn"));
        // What the plug-in read from the host: no motion.
        ASSERT_EQ(trace.number(i, "kelvo/glideward/position/groundspeed_kn"), 0);
        ASSERT_EQ(trace.number(i, "kelvo/glideward/position/vertical_speed_agl_fpm"), 0);
    }
    // By the hold's end the plug-in has found the ILS NAV1 is tuned to.
    EXPECT_EQ(trace.at(held - 1, "kelvo/glideward/live/app/loc/ident"), field.aid->loc.ident);
}

// The flight starts only once the plug-in knows the world; when its loaders
// take longer than the wait allows, the flight fails with the reason instead
// of flying an approach the plug-in cannot follow.
TEST_F(FlightThroughHost, NoFlightBeforeThePluginHasLoadedItsNavigationData) {
    fly::RunOptions options = prepare(Kind::IlsLanding);
    options.navigationWaitSeconds = 0;
    const fly::RunResult r = fly::runFlight(field.runway, field.aid, options);
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.error, "the plug-in's navigation data did not load within 0 s");
    EXPECT_EQ(r.frames, 0);
    EXPECT_TRUE(r.leftRegistered.empty()) << r.leftRegistered;
}
