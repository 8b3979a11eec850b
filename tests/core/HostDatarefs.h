// Test helpers: datarefs served by the headless host, the built-in snapshot
// names, and the log lines a test caused.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "core/AllDref.h"
#include "core/Log.h"
#include "core/SimulatorThread.h"
#include "LogWatch.h"
#include "XPLMUtilities.h"
#include "simhost/Host.h"

namespace hostdata {
inline simhost::Host& host() { return simhost::Host::instance(); }

// A fresh simulator whose main thread is the calling thread, for the host and
// for the plug-in's code alike; the plug-in's log goes to the simulator's log,
// as it does once the plug-in has started.
inline void reset() {
    host().reset();
    gw::recordSimulatorThread();
    setLogSink(&XPLMDebugString);
}

// A fresh simulator in a temporary folder, in which the calling code runs as
// the plug-in "Glideward" (its flight loops, datarefs and windows are the
// plug-in's).
inline simhost::Plugin resetAsPlugin() {
    reset();
    host().makeTemporarySimRoot();
    simhost::InProcessPlugin self;
    self.name = "Glideward";
    return host().addInProcessPlugin(self);
}

// The value is set when the mask offers a scalar type (int, float, double).
inline void defineScalar(const std::string& name, double value, int types, bool writable) {
    host().defineDataRef(name, types, writable);
    if (types & 7) host().set(name, value);
}
inline void defineInt(const std::string& name, int value, int types = 1, bool writable = false) {
    defineScalar(name, value, types, writable);
}
inline void defineFloat(const std::string& name, float value, int types = 2, bool writable = false) {
    defineScalar(name, value, types, writable);
}
inline void defineDouble(const std::string& name, double value, int types = 6, bool writable = false) {
    defineScalar(name, value, types, writable);
}
inline void defineFloatArray(const std::string& name, const std::vector<float>& values, int types = 8,
                             bool writable = false) {
    host().defineDataRef(name, types, writable, static_cast<int>(values.size()));
    host().set(name, values);
}
inline void defineIntArray(const std::string& name, const std::vector<int>& values, int types = 16,
                           bool writable = false) {
    host().defineDataRef(name, types, writable, static_cast<int>(values.size()));
    host().set(name, values);
}
// Exactly these bytes: no terminating zero unless the text holds one.
inline void defineBytes(const std::string& name, const std::string& bytes, int types = 32,
                        bool writable = false) {
    host().defineDataRef(name, types, writable, static_cast<int>(bytes.size()));
    host().setBytes(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}
inline void setValue(const std::string& name, double value) { host().set(name, value); }
inline std::size_t offMainThreadCalls() { return host().offMainThreadCalls().size(); }

// Serves every built-in snapshot name with the value 100 + its first position
// in the built-in list. The plug-in's own "kelvo/glideward/..." datarefs, which
// it publishes itself in a real run, are defined here as floats; the
// simulator's keep the types the host gives them.
inline void defineBuiltinDatarefs() {
    for (std::size_t i = 0; i < AllDref::builtinNames.size(); ++i) {
        const std::string name = AllDref::builtinNames[i];
        bool repeated = false;
        for (std::size_t j = 0; j < i; ++j) repeated = repeated || name == AllDref::builtinNames[j];
        if (repeated) continue;
        if (!host().hasDataRef(name)) host().defineDataRef(name, 2);
        host().set(name, 100.0 + static_cast<double>(i));
    }
}
// Gives every built-in name the same value.
inline void setBuiltinDatarefs(double value) {
    for (const char* name : AllDref::builtinNames) host().set(name, value);
}
}  // namespace hostdata

// Log lines written since construction.
