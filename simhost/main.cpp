// simhost: runs one plug-in in the headless simulator for a number of simulated
// seconds and prints its identity and its log.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "simhost/Host.h"

namespace {

// Defaults come from the build; parse keeps seconds at zero or more and dt above zero, so a run of
// 0 seconds is allowed but a frame of 0 seconds is not.
struct Options {
    std::string plugin = SIMHOST_DEFAULT_PLUGIN;
    std::string simRoot = SIMHOST_DEFAULT_SIM_ROOT;
    double seconds = 60.0;
    double dt = 0.02;
};

void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: simhost [--plugin PATH] [--sim-root DIR] [--seconds N] [--dt S]\n"
                 "  --plugin PATH   the plug-in to load (default %s)\n"
                 "  --sim-root DIR  the simulator's folder, created as needed (default %s)\n"
                 "  --seconds N     simulated seconds to run (default 60)\n"
                 "  --dt S          simulated seconds per frame (default 0.02)\n",
                 SIMHOST_DEFAULT_PLUGIN, SIMHOST_DEFAULT_SIM_ROOT);
}

// A number counts only when strtod used at least one character and stopped at the text's end, so
// "1.5x" and "" are both rejected.
bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// Returns 0 to go on, otherwise the exit status.
int parse(int argc, char** argv, Options& options) {
    // Each option takes the next argument as its value, and a repeated option overrides the
    // earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            // -1 tells main that help was asked for, and main turns it into exit status 0.
            return -1;
        }
        if (arg != "--plugin" && arg != "--sim-root" && arg != "--seconds" && arg != "--dt") {
            std::fprintf(stderr, "simhost: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "simhost: %s needs a value\n", arg.c_str());
            return 2;
        }
        // The value is consumed here, so the loop's ++i moves past the option and its value
        // together.
        const char* value = argv[++i];
        bool ok = true;
        if (arg == "--plugin") {
            options.plugin = value;
        } else if (arg == "--sim-root") {
            options.simRoot = value;
        } else if (arg == "--seconds") {
            ok = parseNumber(value, options.seconds) && options.seconds >= 0;
        } else {
            ok = parseNumber(value, options.dt) && options.dt > 0;
        }
        if (!ok) {
            std::fprintf(stderr, "simhost: bad value for %s: %s\n", arg.c_str(), value);
            return 2;
        }
    }
    return 0;
}

// The log is printed both after a refused start and after a full run, so a failing plug-in's own
// messages stay visible.
void printLog(const simhost::Host& host) {
    const auto lines = host.logLines();
    std::printf("--- log (%zu lines) ---\n", lines.size());
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
}

// Whatever the run left wrong, on standard error; true when something was.
bool reportProblems(const simhost::Host& host, const simhost::Registrations& leftOver) {
    // All three sources are reported, not only the first, so one run shows every problem at once.
    bool problems = false;
    if (!leftOver.empty()) {
        std::fprintf(stderr, "simhost: left registered after unloading: %s\n", leftOver.describe().c_str());
        problems = true;
    }
    for (const std::string& call : host.offMainThreadCalls()) {
        std::fprintf(stderr, "simhost: SDK call off the main thread: %s\n", call.c_str());
        problems = true;
    }
    for (const std::string& fault : host.faults()) {
        std::fprintf(stderr, "simhost: fault: %s\n", fault.c_str());
        problems = true;
    }
    return problems;
}

int run(const Options& options) {
    namespace fs = std::filesystem;
    simhost::Host& host = simhost::Host::instance();
    host.setFrameDuration(options.dt);
    // Resolved before the host changes into the simulator's folder.
    const std::string pluginPath = fs::absolute(options.plugin).string();
    host.setSimRoot(options.simRoot);

    simhost::Plugin plugin;
    try {
        plugin = host.loadPlugin(pluginPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "simhost: %s\n", e.what());
        return 1;
    }
    // When start fails, info stays default-constructed, so the identity block prints empty fields
    // but still shows the resolved file path.
    const bool started = plugin.start();
    const simhost::PluginInfo info = started ? plugin.info() : simhost::PluginInfo{};
    std::printf("Plug-in:     %s\nSignature:   %s\nDescription: %s\nFile:        %s\n", info.name.c_str(),
                info.signature.c_str(), info.description.c_str(), pluginPath.c_str());
    if (!started) {
        std::fprintf(stderr, "simhost: XPluginStart refused to load the plug-in\n");
        printLog(host);
        return 1;
    }

    // A failed enable still goes on to stop and unload, so registrations left behind are reported
    // as well.
    const bool enabled = plugin.enable();
    if (enabled) {
        host.runFor(options.seconds);
        std::printf("Ran %.2f simulated seconds (%d frames of %.3f s)\n", host.elapsedSeconds(), host.cycleNumber(),
                    host.frameDuration());
    } else {
        std::fprintf(stderr, "simhost: XPluginEnable failed\n");
    }
    // Stop comes before unload, and unload returns whatever the plug-in left registered for
    // reportProblems.
    plugin.stop();
    const simhost::Registrations leftOver = plugin.unload();
    printLog(host);
    const bool problems = reportProblems(host, leftOver);
    // Status 0 needs both a successful enable and no reported problem; either failure gives 1.
    return enabled && !problems ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // parse returns 0 to go on, -1 after help (exit 0), or 2 after a bad command line.
    if (const int status = parse(argc, argv, options)) return status < 0 ? 0 : status;
    // This catches exceptions from any step after loading, which handles its own.
    try {
        return run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "simhost: %s\n", e.what());
        return 1;
    }
}
