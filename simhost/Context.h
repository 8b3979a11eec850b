// Who is calling: the host's main thread, the plug-in whose code is running, and
// the faults noticed while calling into plug-ins. Every SDK function starts with
// SIMHOST_SDK_ENTRY, which refuses (and records) a call made off the main thread.
#pragma once
#include <exception>
#include <string>
#include <utility>

#include "XPLMDefs.h"

namespace simhost::detail {

void setMainThread();
// True on the main thread; otherwise records the function's name and returns false.
bool onMainThread(const char* function);

void recordFault(std::string fault);

// The plug-in whose code is running: the innermost callback's owner, or, outside
// every callback, the plug-in chosen for calls from test code.
XPLMPluginID currentPlugin();
void setCallerOutsideCallbacks(XPLMPluginID id);
XPLMPluginID callerOutsideCallbacks();

// Real time spent inside plug-ins' code since the host started (benchmarks).
double callbackSeconds();

class PluginScope {
public:
    explicit PluginScope(XPLMPluginID id);
    ~PluginScope();
    PluginScope(const PluginScope&) = delete;
    PluginScope& operator=(const PluginScope&) = delete;
};

// Runs a plug-in's callback as that plug-in; an exception that escapes it is
// recorded as a fault ("<what> threw: <reason>") and gives the fallback.
template <typename Result, typename Call>
Result callPlugin(XPLMPluginID owner, const char* what, Result fallback, Call&& call) {
    PluginScope scope(owner);
    try {
        return std::forward<Call>(call)();
    } catch (const std::exception& e) {
        recordFault(std::string(what) + " of plug-in " + std::to_string(owner) + " threw: " + e.what());
    } catch (...) {
        recordFault(std::string(what) + " of plug-in " + std::to_string(owner) + " threw a non-standard exception");
    }
    return fallback;
}

template <typename Call>
void callPluginVoid(XPLMPluginID owner, const char* what, Call&& call) {
    callPlugin<int>(owner, what, 0, [&] {
        std::forward<Call>(call)();
        return 0;
    });
}

void resetContext();

}  // namespace simhost::detail

#define SIMHOST_SDK_ENTRY(...) \
    if (!::simhost::detail::onMainThread(__func__)) return __VA_ARGS__
