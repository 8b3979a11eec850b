// The host as a whole: start-up and reset, the simulator's folder, and the
// frame that ties the clock, commands, flight loops and scenario hooks together.
#include "simhost/Host.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include "simhost/Context.h"
#include "simhost/WindowState.h"
#include "simhost/Modules.h"

namespace simhost {
namespace {

namespace fs = std::filesystem;

struct HostState {
    std::string simRoot;
    std::vector<std::string> temporaryRoots;
    std::map<int, std::function<void()>> frameHooks;
    int nextHookId = 1;
    double lastFrameCallbackSeconds = 0;
    bool lastFramePreempted = false;
};

// Involuntary context switches of the calling thread so far.
long preemptions() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

HostState& hostState() {
    static HostState* instance = new HostState;
    return *instance;
}

void removeTemporaryRoots() {
    std::error_code ignored;
    fs::path cwd = fs::current_path(ignored);
    for (const std::string& root : hostState().temporaryRoots) {
        // Leave the folder before removing it, so that the working folder
        // still exists; if that fails, removing it works all the same.
        const bool inside = !cwd.empty() && cwd.string().rfind(root, 0) == 0;
        if (inside && chdir(fs::temp_directory_path(ignored).c_str()) != 0) cwd.clear();
        fs::remove_all(root, ignored);
    }
    hostState().temporaryRoots.clear();
}

// Everything but the plug-ins and the main thread, back to a fresh simulator.
void resetState() {
    detail::resetFrameHooks();
    detail::resetFlightLoops();
    detail::resetCommands();
    detail::resetMenus();
    detail::resetDataRefs();
    detail::defineSimulatorDataRefs();
    detail::resetClock();
    detail::resetWindows();
    detail::resetGraphics();
    detail::resetLog();
    detail::resetContext();
    hostState().simRoot.clear();
    removeTemporaryRoots();
}

}  // namespace

Host& Host::instance() {
    static Host* host = [] {
        auto* created = new Host;
        resetState();
        return created;
    }();
    return *host;
}

void Host::reset() {
    detail::setMainThread();
    detail::unloadAllPlugins();
    resetState();
}

// Files of a simulator installation that plug-ins read, and the system's copy
// the host links in when the folder lacks them.
struct SimulatorFile {
    const char* path;
    const char* systemCopy;
};
constexpr SimulatorFile kSimulatorFiles[] = {
    {"Resources/fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
};

void Host::setSimRoot(const std::string& folder) {
    const fs::path root = fs::absolute(folder).lexically_normal();
    // The folders every simulator installation has; the plug-in creates its own below them.
    for (const char* sub : {"Output/preferences", "Resources/plugins"}) fs::create_directories(root / sub);
    // Best effort: a folder the host may not write keeps what it has.
    for (const SimulatorFile& file : kSimulatorFiles) {
        const fs::path target = root / file.path;
        std::error_code ignored;
        if (fs::exists(target, ignored) || !fs::exists(file.systemCopy, ignored)) continue;
        fs::create_directories(target.parent_path(), ignored);
        fs::create_symlink(file.systemCopy, target, ignored);
    }
    if (chdir(root.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot enter simulator folder " + root.string());
    hostState().simRoot = root.string();
    detail::openLogFile(hostState().simRoot);
}

std::string Host::makeTemporarySimRoot() {
    std::string pattern = (fs::temp_directory_path() / "simhost-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot create a temporary simulator folder");
    static const bool cleanupAtExit = [] { return std::atexit(removeTemporaryRoots) == 0; }();
    (void)cleanupAtExit;
    hostState().temporaryRoots.push_back(pattern);
    setSimRoot(pattern);
    return simRoot();
}

std::string Host::simRoot() const { return hostState().simRoot; }

void Host::runFrames(int count) {
    for (int i = 0; i < count; ++i) {
        const double callbacksBefore = detail::callbackSeconds();
        const long preemptionsBefore = preemptions();
        detail::advanceClock();
        detail::continueHeldCommands();
        detail::runFlightLoops(xplm_FlightLoop_Phase_BeforeFlightModel);
        detail::runFrameHooks();
        detail::runFlightLoops(xplm_FlightLoop_Phase_AfterFlightModel);
        detail::drawFrame();
        hostState().lastFrameCallbackSeconds = detail::callbackSeconds() - callbacksBefore;
        hostState().lastFramePreempted = preemptions() != preemptionsBefore;
    }
}

double Host::lastFrameCallbackSeconds() const { return hostState().lastFrameCallbackSeconds; }

bool Host::lastFramePreempted() const { return hostState().lastFramePreempted; }

void Host::runFor(double seconds) {
    const auto micros = static_cast<std::int64_t>(std::llround(seconds * 1e6));
    const std::int64_t frame = detail::frameMicroseconds();
    if (micros > 0) runFrames(static_cast<int>((micros + frame - 1) / frame));
}

int Host::addFrameHook(std::function<void()> hook) {
    const int id = hostState().nextHookId++;
    hostState().frameHooks.emplace(id, std::move(hook));
    return id;
}

void Host::removeFrameHook(int id) { hostState().frameHooks.erase(id); }

namespace detail {

void ensureStarted() { Host::instance(); }

void resetFrameHooks() { hostState().frameHooks.clear(); }

void runFrameHooks() {
    std::vector<int> ids;
    for (const auto& entry : hostState().frameHooks) ids.push_back(entry.first);
    for (int id : ids) {
        const auto it = hostState().frameHooks.find(id);  // an earlier hook may have removed it
        if (it == hostState().frameHooks.end()) continue;
        const std::function<void()> hook = it->second;
        hook();
    }
}

}  // namespace detail
}  // namespace simhost
