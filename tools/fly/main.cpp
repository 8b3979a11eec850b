// glideward-fly: flies one scenario through the headless simulator with the
// real plug-in loaded and leaves trace.csv, truth.json, Log.txt, the
// plug-in's Output/ (its landing report among it) and pictures of its windows
// in a folder of its own.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/fly/Airfields.h"
#include "tools/fly/Arguments.h"
#include "tools/fly/FlightRun.h"
#include "tools/fly/SimFolder.h"
#include "tools/fly/StopSignals.h"
#include "tools/fly/Summary.h"
#include "tools/scenario/Scenario.h"

extern const unsigned char fly_usage_text[];
extern const std::size_t fly_usage_text_size;
extern const unsigned char fly_scenarios_text[];
extern const std::size_t fly_scenarios_text_size;

namespace {

namespace fs = std::filesystem;

// Where the flight's plug-in finds its online services unless the caller
// names a server of their own: a closed port on this machine, so that a
// flight never reaches outside it nor sends a report.
using fly::kOnlineHostVariable;
constexpr const char* kClosedPort = "127.0.0.1:1";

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

// A call that cannot fly, answered as every wrong call is.
int fail(const std::string& message) {
    std::fputs(fly::refusal(message).c_str(), stderr);
    return 2;
}

// The online services' host: the caller's, or the closed port set for the
// flight; the summary's line about it.
std::string chooseOnlineHost() {
    if (const char* caller = std::getenv(kOnlineHostVariable); caller && *caller)
        return std::string(caller) + ", as the caller's " + kOnlineHostVariable + " names it";
    if (setenv(kOnlineHostVariable, kClosedPort, 1) != 0)
        throw std::runtime_error(std::string("cannot set ") + kOnlineHostVariable);
    return std::string(kClosedPort) +
           ", a closed port on this machine: nothing was sent (the \"HTTP:\" ERROR lines in Log.txt are expected)";
}

// What removing the flight's folder removed, for the line that says so:
// `out` with the folders above it that the flight made, or what it wrote
// into a folder that stays.
std::string removedFolders(const fs::path& out, const std::vector<fs::path>& made) {
    const std::vector<fs::path> removed = fly::removeFlightFolder(out, made);
    if (removed.empty()) return "what it wrote into " + out.string() + " was removed";
    if (removed.size() == 1) return "its folder " + out.string() + " was removed";
    std::string above;
    for (std::size_t i = 1; i < removed.size(); ++i) above += (i > 1 ? ", " : "") + removed[i].string();
    return "its folder " + out.string() + " and the folders it made for it (" + above + ") were removed";
}

// A flight stopped by a signal: what it wrote removed (the folders it made
// with it; a folder that was there before stays, empty as it was), one line,
// and the shell's status for the signal. `out` empty: nothing was written yet.
int stopped(const fs::path& out, const std::vector<fs::path>& made) {
    const std::string removed = out.empty() ? "nothing was written" : removedFolders(out, made);
    const int signal = fly::stopSignal();
    // The progress line at a terminal has no line end yet.
    if (isatty(fileno(stderr))) std::fputc('\n', stderr);
    std::fprintf(stderr, "fly: the flight was stopped by %s; %s\n", fly::stopSignalName(signal).c_str(),
                 removed.c_str());
    return 128 + signal;
}

// The aid the scenario needs on the runway, or why the runway does not serve.
std::string aidProblem(const scenario::KindInfo& info, const fly::Airfield& field, const fly::Options& o) {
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

int run(fly::Options o, const std::string& online) {
    const scenario::KindInfo& info = scenario::info(o.scenario);
    const fly::Place place = fly::fixturePlace(o.scenario);
    const bool runwayGiven = !o.runway.empty();
    if (o.airport.empty()) o.airport = place.airport;
    if (o.runway.empty()) o.runway = place.runway;
    const fs::path simRoot = fs::absolute(o.simRoot.empty() ? GLIDEWARD_FIXTURE_SIM : o.simRoot);
    std::string why;
    if (!fly::hasNavigationFiles(simRoot, why)) return fail(why);

    fly::Airfield field;
    {
        const fly::NavigationData nav(simRoot);
        if (nav.airportCount() == 0) return fail("no airports in the airport files of " + simRoot.string());
        try {
            field = nav.find(o.airport, o.runway);
        } catch (const fly::UnknownRunway& e) {
            if (runwayGiven) return fail(e.what());
            return fail(e.airport + " has no runway " + e.runway + ", the default runway of " + info.name + " (at " +
                        place.airport + "); choose one of " + e.airport + "'s with --runway " + e.runwayList());
        } catch (const std::exception& e) {
            return fail(e.what());
        }
    }
    // As the navigation files write them ("xgaa" flies at XGAA).
    o.airport = field.runway.airportIcao;
    o.runway = field.runway.name;
    if (const std::string why = aidProblem(info, field, o); !why.empty()) return fail(why);
    const fs::path plugin = fs::absolute(o.plugin.empty() ? GLIDEWARD_PLUGIN : o.plugin);
    if (!fs::is_regular_file(plugin)) return fail("no plug-in file at " + plugin.string());

    if (fly::stopSignal()) return stopped({}, {});
    const fs::path out = o.out.empty()
                             ? fly::freshFolderName(GLIDEWARD_FLIGHTS_DIR, o.airport + "-" + o.runway + "-" + info.name)
                             : fs::absolute(o.out);
    const std::vector<fs::path> made = fly::foldersToMake(out);
    if (fly::writesInto(out, made, simRoot))
        return fail("the output folder " + out.string() + " lies inside the simulator folder " + simRoot.string() +
                    ", which a flight never changes; choose an --out outside it");
    try {
        fly::prepareFlightFolder(simRoot, out);
        if (!o.simRoot.empty()) {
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
    run.flight.kind = o.scenario;
    run.flight.seed = o.seed;
    run.progress = stderr;
    run.aircraftProfile = GLIDEWARD_APPROACH_PROFILE;
    run.stopRequested = [] { return fly::stopSignal() != 0; };
    std::printf("Flying %s at %s runway %s into %s\n", info.name, o.airport.c_str(), o.runway.c_str(),
                out.string().c_str());
    std::fflush(stdout);
    const fly::RunResult result = fly::runFlight(field.runway, field.aid, run);
    if (result.stopped || fly::stopSignal()) return stopped(out, made);
    if (result.notAPlugin) {
        // Nothing flew: the folder holds nothing worth keeping.
        fly::removeFlightFolder(out, made);
        return fail(result.error);
    }
    if (!result.loaded) {
        std::fprintf(stderr, "fly: %s\n", result.error.c_str());
        return 1;
    }
    const bool tuned = info.tunesIls && field.aid.has_value();
    fly::printSummary(stdout, {info.name, o.airport, o.runway, o.seed, o.dt, out.string(), online}, field, tuned,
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
    const fly::Parsed parsed = fly::parseArguments(argc, argv);
    switch (parsed.action) {
        case fly::Parsed::Action::Help:
            usage(stdout);
            return 0;
        case fly::Parsed::Action::List:
            list(stdout);
            return 0;
        case fly::Parsed::Action::Refuse:
            std::fputs(fly::refusal(parsed.error).c_str(), stderr);
            return 2;
        case fly::Parsed::Action::Fly:
            break;
    }
    if (const std::string problem = fly::onlineHostProblem(); !problem.empty()) return fail(problem);
    try {
        const std::string online = chooseOnlineHost();
        fly::catchStopSignals();
        return run(parsed.options, online);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fly: %s\n", e.what());
        return 1;
    }
}
