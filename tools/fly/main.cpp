// glideward-fly: flies one scenario through the headless simulator with the
// real plug-in loaded and leaves trace.csv, truth.json, Log.txt, the
// plug-in's Output/ (its landing report among it) and pictures of its windows
// in a folder of its own.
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
#include "tools/fly/Summary.h"
#include "tools/scenario/Scenario.h"

extern const unsigned char fly_usage_text[];
extern const std::size_t fly_usage_text_size;
extern const unsigned char fly_scenarios_text[];
extern const std::size_t fly_scenarios_text_size;

namespace {

namespace fs = std::filesystem;

// Where the flight's plug-in finds its online services: a closed port on this
// machine, so that a flight never reaches outside it nor sends a report.
constexpr const char* kOnlineHost = "127.0.0.1:1";

struct Options {
    std::string simRoot = GLIDEWARD_FIXTURE_SIM;
    bool simRootGiven = false;
    std::string airport;  // empty: the scenario's place at the bundled fixture
    std::string runway;
    std::string scenario = "ils-landing";
    std::string out;
    std::string plugin = GLIDEWARD_PLUGIN;
    double dt = 1.0 / 60;
    unsigned long long seed = 1;
};

// The command's texts (texts/usage.txt, texts/scenarios.txt), which
// scripts/fly prints too.
std::string embeddedText(const unsigned char* bytes, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

void replaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

void list(std::FILE* out) { std::fputs(embeddedText(fly_scenarios_text, fly_scenarios_text_size).c_str(), out); }

void usage(std::FILE* out) {
    std::string text = embeddedText(fly_usage_text, fly_usage_text_size);
    replaceAll(text, "@FLIGHTS@", GLIDEWARD_FLIGHTS_DIR);
    replaceAll(text, "@PLUGIN@", GLIDEWARD_PLUGIN);
    std::fputs(text.c_str(), out);
    const std::string scenarios = embeddedText(fly_scenarios_text, fly_scenarios_text_size);
    std::size_t begin = 0;
    for (std::size_t end; (end = scenarios.find('\n', begin)) != std::string::npos; begin = end + 1)
        std::fprintf(out, "  %s\n", scenarios.substr(begin, end - begin).c_str());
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
        if (arg == "--list") {
            list(stdout);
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
        if (arg == "--sim-root") {
            o.simRoot = value;
            o.simRootGiven = true;
        }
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

// The aid the scenario needs on the runway, or why the runway does not serve.
std::string aidProblem(const scenario::KindInfo& info, const fly::Airfield& field, const Options& o) {
    const std::string where = "runway " + o.runway + " at " + o.airport;
    switch (info.aidNeeded) {
        case scenario::AidNeeded::Ils:
            if (!(field.aid && field.aid->isIls()))
                return where + " has no ILS, which " + info.name + " needs (visual-landing flies without one)";
            break;
        case scenario::AidNeeded::LocalizerOnly:
            if (!field.aid || field.aid->isIls())
                return where + (field.aid ? " has an ILS" : " has no localizer") + ", but " + info.name +
                       " needs a localizer without glideslope (ils-landing flies an ILS)";
            break;
        case scenario::AidNeeded::Any:
            break;
    }
    return "";
}

int run(Options o) {
    const std::optional<scenario::Kind> kind = scenario::kindByName(o.scenario);
    if (!kind) return fail("unknown scenario " + o.scenario + " (scenarios: " + scenario::kindNames() + ")");
    const fly::Place place = fly::fixturePlace(*kind);
    if (o.airport.empty()) o.airport = place.airport;
    if (o.runway.empty()) o.runway = place.runway;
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
    // As the navigation files write them ("xgaa" flies at XGAA).
    o.airport = field.runway.airportIcao;
    o.runway = field.runway.name;
    const scenario::KindInfo& info = scenario::info(*kind);
    if (const std::string why = aidProblem(info, field, o); !why.empty()) return fail(why);
    const fs::path plugin = fs::absolute(o.plugin);
    if (!fs::is_regular_file(plugin)) return fail("no plug-in file at " + plugin.string());

    const fs::path out = o.out.empty() ? fly::freshFolderName(GLIDEWARD_FLIGHTS_DIR, o.airport + "-" + o.runway + "-" + o.scenario)
                                       : fs::absolute(o.out);
    std::error_code ec;
    const bool outExisted = fs::exists(out, ec);
    try {
        fly::prepareFlightFolder(simRoot, out);
        if (o.simRootGiven) {
            const fly::PreferencesCopy copy = fly::copyPreferences(simRoot, out);
            if (copy.copied)
                std::printf("Flying with a copy of the plug-in's settings, profiles and reports of %s\n",
                            simRoot.string().c_str());
            for (const std::string& link : copy.linksLeftOut)
                std::printf("Left out of the copy: %s (a symbolic link out of the folder or into a loop)\n",
                            link.c_str());
        }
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
    run.aircraftProfile = GLIDEWARD_APPROACH_PROFILE;
    std::printf("Flying %s at %s runway %s into %s\n", o.scenario.c_str(), o.airport.c_str(), o.runway.c_str(),
                out.string().c_str());
    std::fflush(stdout);
    const fly::RunResult result = fly::runFlight(field.runway, field.aid, run);
    if (result.notAPlugin) {
        // Nothing flew: the folder holds nothing worth keeping.
        fly::removeFlightFolder(out, outExisted);
        return fail(result.error);
    }
    if (!result.loaded) {
        std::fprintf(stderr, "fly: %s\n", result.error.c_str());
        return 1;
    }
    const bool tuned = info.tunesIls && field.aid.has_value();
    const std::string online = std::string(kOnlineHost) + ", a closed port on this machine: nothing was sent";
    fly::printSummary(stdout, {o.scenario, o.airport, o.runway, o.seed, o.dt, out.string(), online}, field, tuned,
                      result);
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
    if (setenv("GLIDEWARD_RAW_FILE_HOST", kOnlineHost, 1) != 0) return fail("cannot set GLIDEWARD_RAW_FILE_HOST");
    try {
        return run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fly: %s\n", e.what());
        return 1;
    }
}
