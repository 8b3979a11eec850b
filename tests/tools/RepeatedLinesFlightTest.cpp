// A whole landing flown through the headless host with the real plug-in and
// an aircraft profile as large as a download may be, every condition of which
// fails, each in one of the ways a condition can: not compiled, a dataref not
// published, an error while it is evaluated, an unknown shortcut; as a rule's
// secondary condition or as its primary one. The profile is read when the
// aircraft loads and twice more in the descent (the settings window opened
// and closed). The plug-in's log grows by a bounded number of
// lines a minute, and every failure is logged or counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "ProfileFlight.h"
#include "online/ProfileOfNewShapes.h"

namespace {

constexpr double kFeetPerMetre = 3.28084;

// One way a condition fails, where it stands, and the kind of line that says so.
struct Failure {
    const char* secondary;  // with "%d" for the group's number, or nullptr: "1"
    const char* primary;
    const char* kind;       // the subject of the kind's count line
    const char* line;       // what each line of the kind starts with, from its level tag on
};

const Failure kFailures[] = {
    {"$never/flag_%d == 1", "1", "Error in requirement", "[ERROR] Error in requirement: "},
    {"1 + %d +", "1", "Could not parse requirement(syntax)", "[ERROR] Could not parse requirement(syntax) :"},
    {"('ab' + 'c')[0:1e7 + %d] == 'abc'", "1", "Error in requirement", "[ERROR] Error in requirement: "},
    {"$.never_%d > 0", "1", "Could not find shortcut", "[ERROR] Could not find shortcut: "},
    {nullptr, "$never/flag_%d > 0", "Error in requirement", "[ERROR] Error in requirement: "},
    {nullptr, "1 + %d +", "Could not parse requirement(syntax)", "[ERROR] Could not parse requirement(syntax) :"},
    {nullptr, "('ab' + 'c')[0:1e7 + %d] == 'abc'", "Error in requirement", "[ERROR] Error in requirement: "},
    {nullptr, "$.never_%d > 0", "Could not find shortcut", "[ERROR] Could not find shortcut: "},
};
constexpr int kWays = sizeof kFailures / sizeof kFailures[0];

// The text with the group's number in place of its "%d".
std::string filled(const char* text, int group) {
    std::string out = text;
    const std::size_t at = out.find("%d");
    if (at != std::string::npos) out.replace(at, 2, std::to_string(group));
    return out;
}

// A download's profile holds at most 8,192 JSON values: the profile's own
// six (itself, "acf" and its two texts, "autoUpdate", the list of groups),
// two for each group (itself, its list of rules) and, for each rule, three
// (itself, its name and primary condition) and one more for a secondary
// condition. Each group holds kRulesPerGroup rules that fail the same way,
// so that the lists of groups the windows show stay within what one window
// can draw. Sanitizer builds fly a tenth of it, as the other profiles at the
// limits.
constexpr int kValues = 8192 * gwtest::kRequirementsAtTheLimits / 2720;
constexpr int kRulesPerGroup = 8;

std::string profileAtTheLimits(int& groups) {
    std::ostringstream text;
    text << R"({"acf": {"icao": "A320", "author": "Glideward scenarios"}, "autoUpdate": false, "requirementGroups": [)";
    int values = 6;
    groups = 0;
    for (;; ++groups) {
        const Failure& failure = kFailures[groups % kWays];
        const int cost = 2 + kRulesPerGroup * (failure.secondary ? 4 : 3);
        if (values + cost > kValues) break;
        values += cost;
        text << (groups ? "," : "") << R"({"requirements": [)";
        for (int r = 0; r < kRulesPerGroup; ++r) {
            const int rule = groups * kRulesPerGroup + r;
            text << (r ? "," : "") << R"({"name": "r)" << rule << R"(", "primaryCondition": ")"
                 << filled(failure.primary, rule) << '"';
            if (failure.secondary) text << R"(, "secondaryCondition": ")" << filled(failure.secondary, rule) << '"';
            text << "}";
        }
        text << "]}";
    }
    text << "]}";
    return text.str();
}

// The plug-in's lines of the simulator's log, each with its time of day in seconds.
struct Line {
    double second;
    std::string message;  // from the level tag on
};

// Lines read by hand: a regular expression over a log of hundreds of
// thousands of lines takes minutes in a sanitizer build.
std::vector<Line> pluginLines(const std::string& log) {
    static const std::string kTag = " Glideward [";
    std::vector<Line> lines;
    std::istringstream in(log);
    std::string text;
    while (std::getline(in, text)) {
        const std::size_t tag = text.find(kTag);
        if (tag == std::string::npos || tag < 8 || text[2] != ':' || text[5] != ':') continue;
        const double second = std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 +
                              std::stod(text.substr(6, tag - 6));
        lines.push_back(Line{second, text.substr(tag + kTag.size() - 1)});
    }
    return lines;
}

// "SUBJECT: N further lines not logged" from its level tag on: the subject
// and N, or nothing.
std::optional<std::pair<std::string, unsigned long long>> countOf(const std::string& message) {
    static const std::string kEnd = " further lines not logged";
    const std::size_t tagEnd = message.find("] ");
    const std::size_t end = message.size() >= kEnd.size() ? message.size() - kEnd.size() : std::string::npos;
    if (tagEnd == std::string::npos || end == std::string::npos || message.compare(end, kEnd.size(), kEnd) != 0)
        return std::nullopt;
    const std::size_t colon = message.rfind(": ", end);
    if (colon == std::string::npos || colon < tagEnd) return std::nullopt;
    const std::string number = message.substr(colon + 2, end - colon - 2);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::make_pair(message.substr(tagEnd + 2, colon - tagEnd - 2), std::stoull(number));
}

// The most lines in any 60 s of the log.
std::size_t mostLinesInAMinute(const std::vector<Line>& lines) {
    std::size_t most = 0;
    std::size_t first = 0;
    for (std::size_t last = 0; last < lines.size(); ++last) {
        while (lines[last].second - lines[first].second >= 60.0) ++first;
        most = std::max(most, last - first + 1);
    }
    return most;
}

bool beginsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// What the plug-in logs as it reads the flight's aircraft profile.
const std::string kProfileLoadLine =
    "[DEBUG] LoadFile(./Output/preferences/Glideward/aircraftConfigs/A320_by_Glide.gwcfg)";

}  // namespace

TEST(RepeatedLinesFlight, AProfileAtTheLimitsThatFailsEverywhereLogsAFewLinesAMinute) {
    int groups = 0;
    const std::string profile = profileAtTheLimits(groups);
    int readingsInTheDescent = 0;
    double lastReadingS = 0;
    const gwtest::AfterFrame afterFrame = [&](const scenario::State& s, simhost::Plugin&) {
        // Below 100 ft in the descent, 3 s apart: the settings window opened
        // (a reading) and closed again before it is drawn. Lower than the
        // monitor's window opens: after a reading it would list every group
        // for 5 s, more lines than one window can draw.
        if (readingsInTheDescent >= 2 || s.onGround || s.aglM * kFeetPerMetre > 100 || s.time - lastReadingS < 3)
            return;
        for (int click = 0; click < 2; ++click)
            ASSERT_TRUE(simhost::Host::instance().clickMenuItem({"Plugins", "Glideward", "Settings"}));
        ++readingsInTheDescent;
        lastReadingS = s.time;
    };
    const gwtest::ProfileFlight flight = gwtest::flyWithStoredProfile(profile, afterFrame);
    const fly::RunResult& r = flight.result;
    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(r.faults.empty());
    EXPECT_EQ(readingsInTheDescent, 2);
    ASSERT_EQ(flight.reports.size(), 1u);

    const std::vector<Line> lines = pluginLines(flight.log);
    ASSERT_FALSE(lines.empty());
    const double minutes = (lines.back().second - lines.front().second) / 60.0;

    // Every kind of line: its own lines and the further ones its count lines say.
    // The readings of the profile are its loads, each of which says so: the
    // aircraft's load itself may read it more than once.
    std::map<std::string, unsigned long long> logged, counted;
    unsigned long long readings = 0;
    for (const Line& line : lines) {
        if (beginsWith(line.message, kProfileLoadLine)) {
            ++readings;
            continue;
        }
        if (const auto count = countOf(line.message)) {
            counted[count->first] += count->second;
            continue;
        }
        for (const Failure& failure : kFailures)
            if (beginsWith(line.message, failure.line)) {
                ++logged[failure.kind];
                break;
            }
    }
    EXPECT_GE(readings, 1u + readingsInTheDescent);
    // Every failure is logged or counted. Each reading evaluates every
    // condition once. The landing's analysis judges each group's rules in
    // turn and ends the group at the first that fails to be judged: its
    // secondary condition, or its primary one, which fails at once. Each
    // pass of the monitor judges the groups whose rules all have a primary
    // condition that compiled, and ends a group at the first secondary
    // condition that fails. So the failures of each kind are its conditions
    // at each reading, its groups once for the analysis and once for each
    // pass of its groups with failing secondary conditions, the passes the
    // same for every kind.
    std::map<std::string, unsigned long long> conditions, kindGroups, secondaryGroups;
    for (int g = 0; g < groups; ++g) {
        const Failure& failure = kFailures[g % kWays];
        conditions[failure.kind] += kRulesPerGroup;
        ++kindGroups[failure.kind];
        if (failure.secondary) ++secondaryGroups[failure.kind];
    }
    const auto known = [&](const std::string& kind) {
        return readings * conditions[kind] + kindGroups[kind];
    };
    const std::string first = conditions.begin()->first;
    ASSERT_GE(logged[first] + counted[first], known(first));
    const unsigned long long passes = (logged[first] + counted[first] - known(first)) / secondaryGroups[first];
    EXPECT_EQ((logged[first] + counted[first] - known(first)) % secondaryGroups[first], 0u);
    EXPECT_GT(passes, 0u);
    for (const auto& [kind, number] : conditions) {
        SCOPED_TRACE(kind);
        std::cout << kind << ": " << logged[kind] << " lines, " << counted[kind] << " counted\n";
        EXPECT_LE(logged[kind], 10 * (minutes + 1));
        EXPECT_EQ(logged[kind] + counted[kind], known(kind) + passes * secondaryGroups[kind]) << number;
    }

    // The whole log, the flight's own lines included: at most 400 lines in
    // any minute (without the bounds: every condition's line at each reading).
    const std::size_t most = mostLinesInAMinute(lines);
    std::cout << readings << " readings, " << passes << " passes\n";
    std::cout << groups << " groups, " << lines.size() << " lines in " << minutes << " min, at most " << most
              << " in a minute\n";
    EXPECT_LE(most, 400u);
}
