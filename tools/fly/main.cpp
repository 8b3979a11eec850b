// glideward-fly: flies one scenario through the headless simulator with the
// real plug-in loaded and leaves trace.csv, truth.json, Log.txt and the
// plug-in's Output/ in a folder of its own.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/fly/Airfields.h"
#include "tools/fly/FlightRun.h"
#include "tools/fly/SimFolder.h"
#include "tools/scenario/Scenario.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string simRoot = GLIDEWARD_FIXTURE_SIM;
    std::string airport = "XGAA";
    std::string runway = "27R";
    std::string scenario = "ils-landing";
    std::string out;
    std::string plugin = GLIDEWARD_PLUGIN;
    double dt = 1.0 / 60;
    unsigned long long seed = 1;
};

void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: fly [--sim-root DIR] [--airport ICAO] [--runway DESIGNATOR] [--scenario NAME]\n"
                 "           [--out DIR] [--dt SECONDS] [--seed N] [--plugin FILE]\n"
                 "  --sim-root DIR   simulator folder with the navigation files (default: the bundled fixture)\n"
                 "  --airport ICAO   airport (default XGAA)\n"
                 "  --runway RWY     landing runway (default 27R, which has an ILS)\n"
                 "  --scenario NAME  %s (default ils-landing)\n"
                 "  --out DIR        new or empty folder for the results (default: a fresh one under %s)\n"
                 "  --dt SECONDS     frame time (default 1/60)\n"
                 "  --seed N         seed of wind and wander (default 1)\n"
                 "  --plugin FILE    the plug-in to load (default: this build's %s)\n",
                 scenario::kindNames().c_str(), GLIDEWARD_FLIGHTS_DIR, GLIDEWARD_PLUGIN);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "fly: %s\n", message.c_str());
    return 2;
}

// Returns -1 to go on, otherwise the exit status.
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        static const char* const known[] = {"--sim-root", "--airport", "--runway", "--scenario", "--out", "--dt", "--seed", "--plugin"};
        bool isKnown = false;
        for (const char* k : known) isKnown = isKnown || arg == k;
        if (!isKnown) {
            usage(stderr);
            return fail("unknown option " + arg);
        }
        if (i + 1 >= argc) return fail(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--sim-root") o.simRoot = value;
        if (arg == "--airport") o.airport = value;
        if (arg == "--runway") o.runway = value;
        if (arg == "--scenario") o.scenario = value;
        if (arg == "--out") o.out = value;
        if (arg == "--plugin") o.plugin = value;
        if (arg == "--dt") {
            char* end = nullptr;
            o.dt = std::strtod(value.c_str(), &end);
            if (value.empty() || *end || !(o.dt >= 0.001 && o.dt <= 1.0))
                return fail("--dt needs a frame time from 0.001 to 1 second, not " + value);
        }
        if (arg == "--seed") {
            char* end = nullptr;
            errno = 0;
            o.seed = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || *end || errno || value[0] == '-') return fail("--seed needs a whole number, not " + value);
        }
    }
    return -1;
}

std::string frequency(int freq) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", freq / 100, freq % 100);
    return text;
}

void summary(const Options& o, const fly::Airfield& field, const fly::RunResult& r,
             const fs::path& out, bool ilsTuned) {
    const fly::Detected& d = r.detected;
    const auto shown = [&](const std::string& s) { return d.published ? (s.empty() ? std::string("none") : s) : std::string("(not published)"); };
    std::string detectedAid = d.locIdent.empty() ? std::string() : d.locIdent + " " + frequency(d.locFreq);
    if (!detectedAid.empty() && d.gsAngle > 0) {
        char gs[32];
        std::snprintf(gs, sizeof gs, " GS %.2f", d.gsAngle);
        detectedAid += gs;
    }
    std::string trueAid = "none (visual)";
    if (ilsTuned && field.aid) {
        trueAid = std::string(field.aid->isIls() ? "ILS " : "LOC ") + field.aid->loc.ident + " " + frequency(field.aid->loc.freq);
        if (field.aid->gs) {
            char gs[32];
            std::snprintf(gs, sizeof gs, " GS %.2f", field.aid->gs->angleDeg);
            trueAid += gs;
        }
    }
    std::printf("\n%s at %s runway %s, seed %llu: %d frames of %.4f s\n", o.scenario.c_str(), o.airport.c_str(),
                o.runway.c_str(), o.seed, r.frames, o.dt);
    std::printf("  %-14s %-28s %s\n", "", "detected by the plug-in", "truth");
    std::printf("  %-14s %-28s %s (%s)\n", "airport", shown(d.airport).c_str(), field.runway.airportIcao.c_str(),
                field.runway.airportName.c_str());
    std::printf("  %-14s %-28s %s\n", "runway", shown(d.runway).c_str(), field.runway.name.c_str());
    std::printf("  %-14s %-28s %s\n", "approach aid", shown(detectedAid).c_str(), trueAid.c_str());
    for (const scenario::TouchdownTruth& td : r.truth.touchdowns)
        std::printf("  touchdown at %.1f s: %.0f m past the threshold, %.1f m %s of the centre line, %.0f fpm, %.2f G\n",
                    td.time, td.thresholdM, std::fabs(td.centerlineM), td.centerlineM < 0 ? "left" : "right",
                    td.vsFpm, td.gLoad);
    if (r.truth.touchdowns.empty()) std::printf("  no touchdown (lowest %.0f ft above ground)\n", r.truth.minAglFt);
    for (const std::string& report : r.reports) std::printf("  report         %s\n", report.c_str());
    if (r.reports.empty()) std::printf("  report         none\n");
    std::printf("  results in %s (trace.csv, truth.json, Log.txt, Output/)\n", out.string().c_str());
}

int run(const Options& o) {
    const std::optional<scenario::Kind> kind = scenario::kindByName(o.scenario);
    if (!kind) return fail("unknown scenario " + o.scenario + " (scenarios: " + scenario::kindNames() + ")");
    const fs::path simRoot = fs::absolute(o.simRoot);
    std::string why;
    if (!fly::hasNavigationFiles(simRoot, why)) return fail(why);

    fly::Airfield field;
    {
        const fly::NavigationData nav(simRoot);
        if (nav.airportCount() == 0) return fail("no airports in the airport files of " + simRoot.string());
        try {
            field = nav.find(o.airport, o.runway);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
    }
    const scenario::KindInfo& info = scenario::info(*kind);
    if (info.needsIls && !(field.aid && field.aid->isIls()))
        return fail("runway " + o.runway + " at " + o.airport + " has no ILS, which " + o.scenario +
                    " needs (visual-landing flies without one)");
    const fs::path plugin = fs::absolute(o.plugin);
    if (!fs::is_regular_file(plugin)) return fail("no plug-in file at " + plugin.string());

    const fs::path out = o.out.empty() ? fly::freshFolderName(GLIDEWARD_FLIGHTS_DIR, o.airport + "-" + o.runway + "-" + o.scenario)
                                       : fs::absolute(o.out);
    try {
        fly::prepareFlightFolder(simRoot, out);
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    fly::RunOptions run;
    run.pluginPath = plugin.string();
    run.folder = fs::canonical(out).string();
    run.dt = o.dt;
    run.flight.kind = *kind;
    run.flight.seed = o.seed;
    run.progress = stderr;
    std::printf("Flying %s at %s runway %s into %s\n", o.scenario.c_str(), o.airport.c_str(), o.runway.c_str(),
                out.string().c_str());
    std::fflush(stdout);
    const fly::RunResult result = fly::runFlight(field.runway, field.aid, run);
    if (!result.loaded) {
        std::fprintf(stderr, "fly: %s\n", result.error.c_str());
        return 1;
    }
    const bool tuned = info.tunesIls && field.aid.has_value();
    summary(o, field, result, out, tuned);
    bool problems = !result.error.empty();
    if (!result.error.empty()) std::fprintf(stderr, "fly: %s\n", result.error.c_str());
    for (const std::string& call : result.offMainThreadCalls) {
        std::fprintf(stderr, "fly: SDK call off the main thread: %s\n", call.c_str());
        problems = true;
    }
    for (const std::string& fault : result.faults) {
        std::fprintf(stderr, "fly: fault: %s\n", fault.c_str());
        problems = true;
    }
    if (!result.leftRegistered.empty()) {
        std::fprintf(stderr, "fly: left registered after unloading: %s\n", result.leftRegistered.c_str());
        problems = true;
    }
    return problems ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int status = parse(argc, argv, options); status >= 0) return status;
    try {
        return run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fly: %s\n", e.what());
        return 1;
    }
}
