// The fly command's arguments: the ranges a flight means something within,
// scenario names in any case, and one line for the first bad argument.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/fly/Arguments.h"

namespace {

fly::Parsed parse(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"fly"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return fly::parseArguments(static_cast<int>(argv.size()), argv.data());
}

std::string joined(const std::vector<std::string>& arguments) {
    std::ostringstream text;
    for (const std::string& a : arguments) text << "'" << a << "' ";
    return text.str();
}

}  // namespace

TEST(FlyArguments, TakesTheRangesAndNamesAPersonMayType) {
    const struct {
        std::vector<std::string> arguments;
        double dt;
        unsigned long long seed;
        scenario::Kind scenario;
    } cases[] = {
        {{}, 1.0 / 60, 1, scenario::Kind::IlsLanding},
        {{"--dt", "0.001"}, 0.001, 1, scenario::Kind::IlsLanding},
        {{"--dt", "0.1"}, 0.1, 1, scenario::Kind::IlsLanding},
        {{"--dt", ".05"}, 0.05, 1, scenario::Kind::IlsLanding},
        {{"--dt", "5e-2"}, 0.05, 1, scenario::Kind::IlsLanding},
        {{"--seed", "0"}, 1.0 / 60, 0, scenario::Kind::IlsLanding},
        {{"--seed", "18446744073709551615"}, 1.0 / 60, 18446744073709551615ull, scenario::Kind::IlsLanding},
        {{"--scenario", "Visual-Landing"}, 1.0 / 60, 1, scenario::Kind::VisualLanding},
        {{"--scenario", "TOUCH-AND-GO", "--seed", "7"}, 1.0 / 60, 7, scenario::Kind::TouchAndGo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        const fly::Parsed parsed = parse(c.arguments);
        ASSERT_EQ(parsed.action, fly::Parsed::Action::Fly) << parsed.error;
        EXPECT_EQ(parsed.options.dt, c.dt);
        EXPECT_EQ(parsed.options.seed, c.seed);
        EXPECT_EQ(parsed.options.scenario, c.scenario);
    }
}

// The first bad argument refuses the line with what is wrong; --help before
// it answers instead, and --list goes alone.
TEST(FlyArguments, RefusesTheFirstBadArgumentInOneLine) {
    const char* const kDt = "--dt takes a frame time from 0.001 to 0.1 seconds, not ";
    const char* const kSeed = "--seed takes a whole number from 0 to 18446744073709551615, not ";
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        // Frames too long for the plug-in's vertical-speed smoother, or no frame time.
        {{"--dt", "0.25"}, kDt + std::string("0.25")},
        {{"--dt", "0.1000001"}, kDt + std::string("0.1000001")},
        {{"--dt", "0.0009"}, kDt + std::string("0.0009")},
        {{"--dt", "0"}, kDt + std::string("0")},
        {{"--dt", "-0.05"}, kDt + std::string("-0.05")},
        {{"--dt", " 0.05"}, kDt + std::string(" 0.05")},
        {{"--dt", "0x1p-4"}, kDt + std::string("0x1p-4")},
        {{"--dt", "nan"}, kDt + std::string("nan")},
        {{"--dt", "1e-2x"}, kDt + std::string("1e-2x")},
        {{"--seed", "18446744073709551616"}, kSeed + std::string("18446744073709551616")},
        {{"--seed", "-3"}, kSeed + std::string("-3")},
        {{"--seed", "+5"}, kSeed + std::string("+5")},
        {{"--scenario", "loop"},
         "unknown scenario loop (scenarios: ils-landing, loc-landing, visual-landing, fast-approach, crosswind, "
         "bounce, touch-and-go, go-around, taxi-to-gate)"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--seed", "3", "--dt"}, "--dt needs a value"},
        // An empty value is no default, whichever option it follows.
        {{"--out", ""}, "--out needs a value, not an empty one"},
        {{"--sim-root", ""}, "--sim-root needs a value, not an empty one"},
        {{"--scenario", "bounce", "--plugin", ""}, "--plugin needs a value, not an empty one"},
        {{"--airport", "", "--runway", "22"}, "--airport needs a value, not an empty one"},
        {{"--airport", "XGBB", "--runway", ""}, "--runway needs a value, not an empty one"},
        {{"--scenario", ""}, "--scenario needs a value, not an empty one"},
        {{"--dt", ""}, "--dt needs a value, not an empty one"},
        {{"--seed", ""}, "--seed needs a value, not an empty one"},
        {{"--dt", "1", "--help"}, kDt + std::string("1")},
        {{"--wind", "20", "--dt", "1"}, "unknown option --wind"},
        // The second value of an option would silently win over the first.
        {{"--out", "a", "--out", "b"}, "--out is given twice"},
        {{"--scenario", "bounce", "--seed", "2", "--scenario", "crosswind"}, "--scenario is given twice"},
        {{"--list", "--frobnicate"}, "--list takes no other arguments"},
        {{"--seed", "3", "--list"}, "--list takes no other arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        const fly::Parsed parsed = parse(c.arguments);
        EXPECT_EQ(parsed.action, fly::Parsed::Action::Refuse);
        EXPECT_EQ(parsed.error, c.error);
    }
    EXPECT_EQ(parse({"--help", "--dt", "1"}).action, fly::Parsed::Action::Help);
    EXPECT_EQ(parse({"--seed", "2", "-h"}).action, fly::Parsed::Action::Help);
    EXPECT_EQ(parse({"--list"}).action, fly::Parsed::Action::List);
}
