// The main thread, the running plug-in and the fault lists behind Context.h.
#include "simhost/Context.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "simhost/Host.h"
#include "simhost/Modules.h"

namespace simhost::detail {
namespace {

// Initialised before main() runs, so on the process's main thread: the main
// thread until a reset() names another.
const std::thread::id processMainThread = std::this_thread::get_id();

struct Context {
    std::atomic<std::thread::id> mainThread{processMainThread};
    std::mutex listMutex;  // guards the two lists: plug-in threads may add to them
    std::vector<std::string> offMainThreadCalls;
    std::vector<std::string> faults;
    // Main thread only.
    std::vector<XPLMPluginID> running;
    XPLMPluginID callerOutsideCallbacks = XPLM_NO_PLUGIN_ID;
    // Real time spent inside plug-ins' code, outermost calls only (a callback
    // that calls the host, which calls a plug-in, counts once).
    std::chrono::steady_clock::time_point outermostStart;
    double callbackSeconds = 0;
};

// Never destroyed: plug-ins still loaded at exit may call in from their destructors.
Context& context() {
    static Context* instance = new Context;
    return *instance;
}

}  // namespace

void setMainThread() { context().mainThread = std::this_thread::get_id(); }

bool onMainThread(const char* function) {
    ensureStarted();
    Context& c = context();
    if (std::this_thread::get_id() == c.mainThread.load()) return true;
    std::lock_guard<std::mutex> lock(c.listMutex);
    c.offMainThreadCalls.emplace_back(function);
    return false;
}

void recordFault(std::string fault) {
    Context& c = context();
    std::lock_guard<std::mutex> lock(c.listMutex);
    c.faults.push_back(std::move(fault));
}

XPLMPluginID currentPlugin() {
    const Context& c = context();
    return c.running.empty() ? c.callerOutsideCallbacks : c.running.back();
}

void setCallerOutsideCallbacks(XPLMPluginID id) { context().callerOutsideCallbacks = id; }
XPLMPluginID callerOutsideCallbacks() { return context().callerOutsideCallbacks; }

PluginScope::PluginScope(XPLMPluginID id) {
    Context& c = context();
    if (c.running.empty()) c.outermostStart = std::chrono::steady_clock::now();
    c.running.push_back(id);
}

PluginScope::~PluginScope() {
    Context& c = context();
    c.running.pop_back();
    if (c.running.empty())
        c.callbackSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - c.outermostStart).count();
}

double callbackSeconds() { return context().callbackSeconds; }

void resetContext() {
    Context& c = context();
    {
        std::lock_guard<std::mutex> lock(c.listMutex);
        c.offMainThreadCalls.clear();
        c.faults.clear();
    }
    c.running.clear();
    c.callerOutsideCallbacks = XPLM_NO_PLUGIN_ID;
}

}  // namespace simhost::detail

namespace simhost {

std::vector<std::string> Host::offMainThreadCalls() const {
    auto& c = detail::context();
    std::lock_guard<std::mutex> lock(c.listMutex);
    return c.offMainThreadCalls;
}

void Host::clearOffMainThreadCalls() {
    auto& c = detail::context();
    std::lock_guard<std::mutex> lock(c.listMutex);
    c.offMainThreadCalls.clear();
}

std::vector<std::string> Host::faults() const {
    auto& c = detail::context();
    std::lock_guard<std::mutex> lock(c.listMutex);
    return c.faults;
}

void Host::clearFaults() {
    auto& c = detail::context();
    std::lock_guard<std::mutex> lock(c.listMutex);
    c.faults.clear();
}

}  // namespace simhost
