// The terminal summary of a flight: what the plug-in made of it (its saved
// landing report, and what it published live) beside the truth, then the
// files the flight left.
#pragma once
#include <cstdio>
#include <string>

#include "tools/fly/Airfields.h"
#include "tools/fly/FlightRun.h"

namespace fly {

struct SummaryHeading {
    std::string scenario;
    std::string airport;
    std::string runway;
    unsigned long long seed = 0;
    double dt = 0;
    std::string folder;
    std::string online;  // where the plug-in's online services were pointed, when the tool chose it
};

// A whole number for the terminal: -0.3 reads "0", never "-0".
std::string whole(double value);

void printSummary(std::FILE* out, const SummaryHeading& heading, const Airfield& field, bool aidTuned,
                  const RunResult& result);

}  // namespace fly
