// The fly command's arguments, read in the order given. scripts/fly checks
// the same arguments, with the same messages, before it builds anything.
#pragma once
#include <string>

#include "tools/scenario/Scenario.h"

namespace fly {

// The range of --dt: the plug-in's vertical-speed smoother needs four samples
// within 0.3 s, so a longer frame leaves its sink rate wrong.
constexpr double kShortestFrame = 0.001;
constexpr double kLongestFrame = 0.1;

struct Options {
    std::string simRoot;  // empty: the bundled fixture
    std::string airport;  // empty: the scenario's place at the bundled fixture
    std::string runway;
    scenario::Kind scenario = scenario::Kind::IlsLanding;
    std::string out;
    std::string plugin;  // empty: this build's plug-in
    double dt = 1.0 / 60;
    unsigned long long seed = 1;
};

struct Parsed {
    enum class Action { Fly, Help, List, Refuse };
    Action action = Action::Fly;
    std::string error;  // with Refuse: what is wrong, for refusal()
    Options options;
};

// Reads the arguments after the command's name; the first bad one refuses
// the whole line, and so does an option given twice. --help answers when it
// comes before any bad one; --list goes alone.
Parsed parseArguments(int argc, const char* const* argv);

// The environment variable that names the caller's server for the plug-in's
// online services.
constexpr const char* kOnlineHostVariable = "GLIDEWARD_RAW_FILE_HOST";

// What is wrong with the caller's kOnlineHostVariable (set but blank, or a
// port that is none), as a refusal's problem; empty when it is fine or unset.
std::string onlineHostProblem();

// The answer to a wrong call, as every script gives one and scripts/fly gives
// this one before it builds anything: "scripts/fly: PROBLEM; see scripts/fly
// --help" and a line end.
std::string refusal(const std::string& problem);

}  // namespace fly
