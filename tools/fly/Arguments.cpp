// Reading the fly command's arguments.
#include "tools/fly/Arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>

#include "online/OnlineEndpoints.h"

namespace fly {
namespace {

// The options are left at their defaults; only the action and the error matter to the caller.
Parsed refuse(const std::string& problem) {
    Parsed parsed;
    parsed.action = Parsed::Action::Refuse;
    parsed.error = problem;
    return parsed;
}

// A frame time as a person writes one: "0.05", ".02", "5e-3"; no sign, no
// blanks, no hexadecimal, no "inf".
bool frameTime(const std::string& text, double& seconds) {
    // regex_match must cover the whole text, so "-1", " 0.02", "0x1" and "inf" fail while "5." and
    // ".5e-2" pass.
    static const std::regex kDecimal("([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?");
    if (!std::regex_match(text, kDecimal)) return false;
    // The regex has already ruled out trailing junk, so no end pointer is needed.
    seconds = std::strtod(text.c_str(), nullptr);
    // "0" passes the regex but fails here. So does "1e-400", because strtod underflows it to 0.
    return seconds >= kShortestFrame && seconds <= kLongestFrame;
}

// Decimal digits only, within the 64 bits of the seed.
bool seedNumber(const std::string& text, unsigned long long& seed) {
    static const std::regex kDigits("[0-9]+");
    if (!std::regex_match(text, kDigits)) return false;
    // strtoull sets errno only on failure, so errno is cleared first. "18446744073709551616" then
    // gives ERANGE and false.
    errno = 0;
    seed = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

// "0.001 to 0.1"
std::string frameRange() {
    char text[64];
    // %g prints "0.001 to 0.1" without trailing zeros.
    std::snprintf(text, sizeof text, "%g to %g", kShortestFrame, kLongestFrame);
    return text;
}

}  // namespace

std::string refusal(const std::string& problem) { return "scripts/fly: " + problem + "; see scripts/fly --help\n"; }

Parsed parseArguments(int argc, const char* const* argv) {
    Parsed parsed;
    Options& o = parsed.options;
    std::set<std::string> given;
    // Arguments are read left to right, and the first refusal, help or list returns at once.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help returns before anything after it is read, but an earlier bad argument has already
        // refused the line.
        if (arg == "--help" || arg == "-h") {
            parsed.action = Parsed::Action::Help;
            return parsed;
        }
        if (arg == "--list") {
            // Accepted only as the sole argument, so "--list --list" is refused too.
            if (argc != 2) return refuse("--list takes no other arguments");
            parsed.action = Parsed::Action::List;
            return parsed;
        }
        static const char* const kWithValue[] = {"--sim-root", "--airport", "--runway", "--scenario",
                                                 "--out",      "--dt",      "--seed",   "--plugin"};
        bool known = false;
        // Names match exactly, so "--dt=0.02" is an unknown option.
        for (const char* name : kWithValue) known = known || arg == name;
        if (!known) return refuse("unknown option " + arg);
        if (i + 1 >= argc) return refuse(arg + " needs a value");
        // The next word is taken as the value even when it starts with "--": in "--out --dt",
        // "--dt" becomes the output folder.
        const std::string value = argv[++i];
        // Empty, a value lost in the caller's shell ("--out $DIR" with DIR
        // unset) would make a place its default and fly somewhere else.
        if (value.empty()) return refuse(arg + " needs a value, not an empty one");
        // The second of two would silently win over the first.
        if (!given.insert(arg).second) return refuse(arg + " is given twice");
        // The string options are stored as given; they are not checked here.
        if (arg == "--sim-root") o.simRoot = value;
        if (arg == "--airport") o.airport = value;
        if (arg == "--runway") o.runway = value;
        if (arg == "--out") o.out = value;
        if (arg == "--plugin") o.plugin = value;
        if (arg == "--scenario") {
            const std::optional<scenario::Kind> kind = scenario::kindByName(value);
            if (!kind) return refuse("unknown scenario " + value + " (scenarios: " + scenario::kindNames() + ")");
            o.scenario = *kind;
        }
        if (arg == "--dt" && !frameTime(value, o.dt))
            return refuse("--dt takes a frame time from " + frameRange() + " seconds, not " + value);
        if (arg == "--seed" && !seedNumber(value, o.seed))
            return refuse("--seed takes a whole number from 0 to 18446744073709551615, not " + value);
    }
    // With no arguments, the defaults of Options are returned with the action Fly.
    return parsed;
}

std::string onlineHostProblem() {
    const char* host = std::getenv(kOnlineHostVariable);
    // An unset variable is not a problem, and isHostOverride decides whether a set one is
    // acceptable.
    if (!host || isHostOverride(host)) return "";
    return std::string(kOnlineHostVariable) +
           " must be a host name or host:port with a port from 1 to 65535, not '" + host + "'";
}

}  // namespace fly
