// Recorded samples for tape tests: values set in the headless host, a live
// snapshot refreshed from them, and copies of it as the recorder records them.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/AllDref.h"
#include "core/HostDatarefs.h"

namespace tapetest {

class SampleMaker {
public:
    // After hostdata::reset(): serves the built-in names.
    SampleMaker() {
        hostdata::defineBuiltinDatarefs();
        live.init({});
    }

    // Runs `seconds` of simulated time as one frame (none for 0), sets the
    // values, then records: the sample's time stamp is the simulator's UTC time.
    AllDref next(double seconds, const std::map<std::string, double>& values = {}) {
        if (seconds > 0) {
            hostdata::host().setFrameDuration(seconds);
            hostdata::host().runFrames(1);
        }
        for (const auto& [name, value] : values) hostdata::setValue(name, value);
        live.update();
        return AllDref(live);
    }

    // `count` samples `seconds` apart.
    std::vector<AllDref> every(double seconds, std::size_t count) {
        std::vector<AllDref> samples;
        for (std::size_t i = 0; i < count; ++i) samples.push_back(next(seconds));
        return samples;
    }

    AllDref live{AllDref::Role::Live};
};

}  // namespace tapetest
