// The approach monitor as a pilot meets it, flights for each thing the
// pilot's ReadMe says of it, each at several rates and heights
// (ApproachMonitorFlight.h flies them); the heights and times below allow
// for the window opening at a check or at the next.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "ApproachMonitorFlight.h"
#include "support/ProcessOfItsOwn.h"

using namespace monitorflight;

namespace {

const Profile kDefault{};
const Profile kSwitchedOff{"[]", nullptr, false};

// A Warning "Below 1000 fpm" in the group "Sink".
const Profile kSink{R"([
    {"name": "Sink", "requirements": [
        {"name": "Below 1000 fpm", "type": 2,
         "primaryCondition": "$sim/flightmodel/position/vh_ind_fpm > -1000"}]}
])"};

// The same rule in a group without a name.
const Profile kUnnamedSink{R"([
    {"requirements": [
        {"name": "Below 1000 fpm", "type": 2,
         "primaryCondition": "$sim/flightmodel/position/vh_ind_fpm > -1000"}]}
])"};

// The fly tool's profile: "Below 150 kn" and "Less than 1000 fpm", each in a
// group of its own and judged by the report from the check height (1000 ft)
// until 3 s before the touchdown, and a Caution on the touchdown rate, a
// figure of the landing's analysis.
const Profile kFlyTools{nullptr, "tools/fly/fixtures/approach-profile.gwcfg"};

// A Caution "Below 160 kn" that applies below 1000 ft, then the Warning
// "Below 1000 fpm", in the group "Final".
const Profile kSpeedBelow1000FtFirst{R"([
    {"name": "Final", "requirements": [
        {"name": "Below 160 kn", "type": 1,
         "primaryCondition": "$sim/flightmodel/position/indicated_airspeed < 160",
         "secondaryCondition": "$kelvo/glideward/position/altitude_agl_ft < 1000"},
        {"name": "Below 1000 fpm", "type": 2,
         "primaryCondition": "$sim/flightmodel/position/vh_ind_fpm > -1000"}]}
])"};

// The same two rules the other way round.
const Profile kSinkFirst{R"([
    {"name": "Final", "requirements": [
        {"name": "Below 1000 fpm", "type": 2,
         "primaryCondition": "$sim/flightmodel/position/vh_ind_fpm > -1000"},
        {"name": "Below 160 kn", "type": 1,
         "primaryCondition": "$sim/flightmodel/position/indicated_airspeed < 160",
         "secondaryCondition": "$kelvo/glideward/position/altitude_agl_ft < 1000"}]}
])"};

// "Sink", then the group "Notes" with an Info "Below 500 fpm" and the group
// "Gear" whose rule names a dataref that X-Plane does not publish.
const Profile kSinkInfoAndUnknown{R"([
    {"name": "Sink", "requirements": [
        {"name": "Below 1000 fpm", "type": 2,
         "primaryCondition": "$sim/flightmodel/position/vh_ind_fpm > -1000"}]},
    {"name": "Notes", "requirements": [
        {"name": "Below 500 fpm", "type": 0,
         "primaryCondition": "$sim/flightmodel/position/vh_ind_fpm > -500"}]},
    {"name": "Gear", "requirements": [
        {"name": "Gear down", "type": 2,
         "primaryCondition": "$glidewardtest/no/such/gear == 1"}]}
])"};

// A Warning "Faster than 300 fpm" in the group "Descent": broken at every
// check of a slow descent.
const Profile kFasterThan300{R"([
    {"name": "Descent", "requirements": [
        {"name": "Faster than 300 fpm", "type": 2,
         "primaryCondition": "$sim/flightmodel/position/vh_ind_fpm < -300"}]}
])"};

// The window's lines as the flights note them: a colour's name, then the text.
const std::string kStable = "green: ----- STABLE -----";
const std::string kSinkGroup = "green: Sink";
const std::string kRuleBroken = "orange: Below 1000 fpm";
const std::string kSinkRecovered = "green: Below 1000 fpm";
const std::string kFinalGroup = "green: Final";
const std::string kSpeedCaution = "yellow: Below 160 kn";
const std::string kSpeedBroken = "orange: Below 150 kn";
const std::string kDescentBroken = "orange: Less than 1000 fpm";
const std::string kSpeedGroup = "green: Stable speed";
const std::string kDescentGroup = "green: Stable descent";
const std::string kDescentRecovered = "green: Descent";
std::string both(const std::string& first, const std::string& second) { return first + " + " + second; }

// How long a group shows in green after a check found its rule broken or a
// reading of the profile: up to the last check within 4 to 5 s of it (in
// whole seconds), and until the check after that changes the lines.
constexpr Range kGreenFor{3.5, 5.5};
// How long "STABLE" shows before the window closes: 3 s from the check that
// found the approach stable, to the first check after, from when the window
// showed it (that check, or the next if the worker was slower than the run).
constexpr Range kStableFor{2.9, 3.6};

// The monitor keeps what it has seen for the life of the process, as in the
// simulator: each flight needs a process of its own.
const bool kEachFlightAlone = gwtest::eachInAProcessOfItsOwn("ReadMe/ApproachMonitorFlight.*");

TEST_P(ApproachMonitorFlight, TheWindowDoesWhatTheReadMeSays) {
    const Flight& flight = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(flight));
    ASSERT_NO_FATAL_FAILURE(fly(flight));
    std::cout << flight.what << ": " << describe(showings) << std::endl;

    ASSERT_EQ(showings.size(), flight.expected.size()) << describe(showings);
    for (std::size_t i = 0; i < showings.size(); ++i) {
        SCOPED_TRACE("showing " + std::to_string(i + 1) + describe({showings[i]}));
        const Showing& got = showings[i];
        const ExpectedShowing& want = flight.expected[i];
        EXPECT_TRUE(want.openedFt.holds(got.openedFt));
        EXPECT_TRUE(want.closedFt.holds(got.closedFt));
        EXPECT_TRUE(want.seconds.holds(got.seconds));
        EXPECT_EQ(got.shown, want.shown);
        if (want.shownFor.empty() || got.shownFor.size() != want.shownFor.size()) continue;
        for (std::size_t k = 0; k < got.shownFor.size(); ++k)
            EXPECT_TRUE(want.shownFor[k].holds(got.shownFor[k])) << "[" << got.shown[k] << "] for " << got.shownFor[k] << " s";
    }
}

const Flight kFlights[] = {
    // It checks twice a second below 1600 ft in a descent of more than
    // 100 ft/min: a rule that only a slow descent breaks shows its group in
    // green once the descent is faster, where a check found it broken.
    {"150 ft/min below 1600 ft, then 700 ft/min", kFasterThan300, true, 1300, 140,
     {level(12), descend(150, 1294), descend(700, 900)},
     {{{1280, 1294}, {1190, 1210}, {7, 8.5}, {kDescentRecovered, kStable}, {kGreenFor, kStableFor}}}},
    {"120 ft/min below 1600 ft, then 900 ft/min", kFasterThan300, true, 1100, 140,
     {level(12), descend(120, 1094), descend(900, 700)},
     {{{1075, 1094}, {950, 980}, {7, 8.5}, {kDescentRecovered, kStable}, {kGreenFor, kStableFor}}}},
    // Not at 100 ft/min or less: the first check, at 700 or 900 ft/min, finds
    // the approach stable (the first descent since the start).
    {"90 ft/min below 1600 ft, then 700 ft/min", kFasterThan300, true, 1300, 140,
     {level(12), descend(90, 1296), descend(700, 900)},
     {{{1270, 1296}, {1240, 1255}, {2.9, 3.6}, {kStable}}}},
    {"50 ft/min below 1600 ft, then 900 ft/min", kFasterThan300, true, 1100, 140,
     {level(12), descend(50, 1098), descend(900, 700)},
     {{{1070, 1098}, {1030, 1050}, {2.9, 3.6}, {kStable}}}},
    // Nor above 1600 ft.
    {"250 ft/min down to 1,605 ft, then 1,200 ft/min", kFasterThan300, true, 1700, 140,
     {level(12), descend(250, 1605), descend(1200, 1000)}, {}},
    {"250 ft/min down to 1,560 ft, then 1,200 ft/min", kFasterThan300, true, 1700, 140,
     {level(12), descend(250, 1560), descend(1200, 1000)},
     {{{1470, 1500}, {1375, 1395}, {4.3, 5.7}, {kDescentRecovered, kStable}}}},

    // A steady descent from above 1600 ft that breaks no rule, at
    // 1,500 ft/min or less, leaves it closed: the first check below 1600 ft
    // finds it stable more than 3 s before 1500 ft.
    {"ILS through 1600 ft at 750 ft/min", kDefault, true, 1700, 140,
     {level(12), descend(750, 40)}, {}},
    {"through 1600 ft at 1,000 ft/min", kDefault, true, 1720, 140,
     {level(12), descend(1000, 1000)}, {}},
    {"through 1600 ft at 1,200 ft/min", kDefault, true, 1760, 140,
     {level(12), descend(1200, 1000)}, {}},
    {"through 1600 ft at 1,500 ft/min", kDefault, true, 1700, 140,
     {level(12), descend(1500, 1000)}, {}},
    {"through 1600 ft at 1,500 ft/min from 1,740 ft", kDefault, true, 1740, 140,
     {level(12), descend(1500, 1000)}, {}},
    // Faster, "STABLE" shows for a moment.
    {"through 1600 ft at 2,500 ft/min", kDefault, true, 1700, 140,
     {level(12), descend(2500, 1000), level(5)},
     {{{1450, 1500}, {1400, 1480}, {0.4, 1.6}, {kStable}}}},
    {"through 1600 ft at 3,000 ft/min", kDefault, true, 1700, 140,
     {level(12), descend(3000, 1000), level(5)},
     {{{1440, 1500}, {1350, 1450}, {0.4, 2.1}, {kStable}}}},
    {"through 1600 ft at 3,000 ft/min from 1,760 ft", kDefault, true, 1760, 140,
     {level(12), descend(3000, 1000), level(5)},
     {{{1450, 1500}, {1350, 1450}, {0.4, 2.1}, {kStable}}}},
    {"through 1600 ft at 4,000 ft/min", kDefault, true, 1730, 140,
     {level(12), descend(4000, 1000), level(5)},
     {{{1420, 1500}, {1280, 1420}, {0.4, 2.6}, {kStable}}}},

    // The approach becomes stable at the first check after X-Plane started:
    // "STABLE" shows while the checks within 3 s of it find a descent of
    // more than 300 ft/min below 1500 ft.
    {"started on a 3 NM final, about 940 ft at 700 ft/min", kDefault, true, 1057, 140,
     {descend(700, 600)},
     {{{930, 945}, {880, 910}, {2.9, 3.6}, {kStable}}}},
    {"take-off, circuit at 1000 ft, then the final", kDefault, true, 0, 140,
     {level(12), climb(2000, 1000), level(10), descend(700, 600)},
     {{{985, 1000}, {950, 970}, {2.9, 3.6}, {kStable}}}},
    // A descent that begins slower finds it stable at its first check, and
    // the window may open only above 300 ft/min, more than 3 s later.
    {"circuit at 1000 ft, 200 ft/min for 5 s, then 700 ft/min", kDefault, true, 0, 140,
     {level(12), climb(2000, 1000), level(10), descend(200, 983), descend(700, 600)}, {}},
    {"circuit at 1000 ft, 150 ft/min for 4 s, then 900 ft/min", kDefault, true, 0, 140,
     {level(12), climb(2000, 1000), level(10), descend(150, 990), descend(900, 600)}, {}},
    {"circuit at 1000 ft, 250 ft/min for 6 s, then 600 ft/min", kDefault, true, 0, 140,
     {level(12), climb(2000, 1000), level(10), descend(250, 975), descend(600, 600)}, {}},

    // A broken rule opens it and shows in the Warning's orange; then its
    // group shows in green for 4 to 5 s, then "STABLE" until 3 s after the
    // approach became stable.
    {"a rule broken below 1500 ft", kSink, true, 1700, 140,
     {level(12), descend(700, 1200), descend(1200, 1000), descend(700, 600)},
     {{{1175, 1195}, {880, 920}, {16.5, 19}, {kRuleBroken, kSinkGroup, kStable}, {kAnyTime, kGreenFor, kStableFor}}}},
    {"a rule broken at 1,500 ft/min, then 500 ft/min", kSink, true, 1700, 140,
     {level(12), descend(500, 1300), descend(1500, 1100), descend(500, 800)},
     {{{1260, 1300}, {1020, 1045}, {14.5, 16.5}, {kRuleBroken, kSinkGroup, kStable},
       {kAnyTime, kGreenFor, kStableFor}}}},
    {"a rule broken only above about 1,520 ft", kSink, true, 1700, 140,
     {level(12), descend(1200, 1520), descend(700, 1000)},
     {{{1490, 1500}, {1410, 1450}, {4.5, 7.5}, {kSinkGroup, kStable}}}},
    // A group without a name shows its first rule's name.
    {"a rule of a group without a name broken below 1500 ft", kUnnamedSink, true, 1700, 140,
     {level(12), descend(700, 1200), descend(1200, 1000), descend(700, 600)},
     {{{1175, 1195}, {880, 920}, {16.5, 19}, {kRuleBroken, kSinkRecovered, kStable},
       {kAnyTime, kGreenFor, kStableFor}}}},
    // Neither an Info rule nor a group whose rule names a dataref X-Plane
    // does not publish is judged.
    {"an Info rule and a rule on a dataref never published", kSinkInfoAndUnknown, true, 1700, 140,
     {level(12), descend(700, 1200), descend(1200, 1000), descend(700, 600)},
     {{{1175, 1195}, {880, 920}, {16.5, 19}, {kRuleBroken, kSinkGroup, kStable}}}},

    // Every group in the profile's order, with its first broken rule; none
    // that reads the analysis; a rule the report judges from the check
    // height (1000 ft) is judged from 1600 ft down, and shows as soon as the
    // window may open.
    {"the fly tool's profile at 160 kn and 1,200 ft/min", kFlyTools, true, 1700, 160,
     {level(12), descend(1200, 1000)},
     {{{1475, 1500}, kStillOpen, kAnyTime, {both(kSpeedBroken, kDescentBroken)}}}},
    {"the fly tool's profile at 160 kn and 700 ft/min", kFlyTools, true, 1700, 160,
     {level(12), descend(700, 1000)},
     {{{1485, 1500}, kStillOpen, kAnyTime, {kSpeedBroken}}}},
    {"the fly tool's profile at 155 kn and 900 ft/min", kFlyTools, true, 1650, 155,
     {level(12), descend(900, 1000)},
     {{{1480, 1500}, kStillOpen, kAnyTime, {kSpeedBroken}}}},
    // A rule whose condition for applying does not hold ends its group's
    // check: the rule after it, broken all the way down, is judged only
    // below 1000 ft, where the first applies.
    {"a rule applying below 1000 ft first, 1,200 ft/min", kSpeedBelow1000FtFirst, true, 1700, 140,
     {level(12), descend(1200, 600)},
     {{{975, 1000}, kStillOpen, kAnyTime, {kRuleBroken}}}},
    {"a rule applying below 1000 ft first, 1,500 ft/min", kSpeedBelow1000FtFirst, true, 1700, 140,
     {level(12), descend(1500, 600)},
     {{{970, 1000}, kStillOpen, kAnyTime, {kRuleBroken}}}},
    // Applying and broken, it is its group's line (a Caution, in yellow):
    // the rule after it is not judged.
    {"a rule applying below 1000 ft first, 170 kn and 1,200 ft/min", kSpeedBelow1000FtFirst, true, 1700, 170,
     {level(12), descend(1200, 600)},
     {{{975, 1000}, kStillOpen, kAnyTime, {kSpeedCaution}}}},
    {"a rule applying below 1000 ft first, 165 kn and 1,500 ft/min", kSpeedBelow1000FtFirst, true, 1700, 165,
     {level(12), descend(1500, 600)},
     {{{970, 1000}, kStillOpen, kAnyTime, {kSpeedCaution}}}},
    // The other way round, "Below 1000 fpm" comes first and is judged at every check.
    {"a rule applying below 1000 ft second, 1,200 ft/min", kSinkFirst, true, 1700, 140,
     {level(12), descend(1200, 600)},
     {{{1475, 1500}, kStillOpen, kAnyTime, {kRuleBroken}}}},
    {"a rule applying below 1000 ft second, 170 kn and 1,500 ft/min", kSinkFirst, true, 1700, 170,
     {level(12), descend(1500, 600)},
     {{{1470, 1500}, kStillOpen, kAnyTime, {kRuleBroken}}}},

    // A reading of the profile counts as a moment at which every rule was
    // broken: on an approach that breaks no rule, the groups show in green
    // for 4 to 5 s, then "STABLE" for 3 s.
    {"the settings window opened at 1,200 ft at 700 ft/min", kSink, true, 1700, 140,
     {level(12), descend(700, 1200), descend(700, 600, Action::SettingsWindow)},
     {{{1185, 1200}, {1090, 1110}, {7, 9}, {kSinkGroup, kStable}, {kGreenFor, kStableFor}}}},
    {"the settings window opened at 1,000 ft at 900 ft/min", kSink, true, 1700, 140,
     {level(12), descend(900, 1000), descend(900, 500, Action::SettingsWindow)},
     {{{985, 1000}, {870, 895}, {7, 9}, {kSinkGroup, kStable}, {kGreenFor, kStableFor}}}},
    {"the settings window opened at 600 ft at 500 ft/min", kSink, true, 1700, 140,
     {level(12), descend(500, 600), descend(500, 200, Action::SettingsWindow)},
     {{{590, 600}, {520, 540}, {7, 9}, {kSinkGroup, kStable}, {kGreenFor, kStableFor}}}},
    // Not in a descent of 300 ft/min or less, nor with the default profile,
    // which has no rules.
    {"the settings window opened at 1,200 ft at 250 ft/min", kSink, true, 1700, 140,
     {level(12), descend(700, 1200), descend(250, 1100, Action::SettingsWindow)}, {}},
    {"the settings window opened at 1,200 ft with the default profile", kDefault, true, 1700, 140,
     {level(12), descend(700, 1200), descend(700, 600, Action::SettingsWindow)}, {}},
    // A group with a broken rule shows the rule.
    {"the settings window opened at 1,200 ft at 160 kn", kFlyTools, true, 1700, 160,
     {level(12), descend(700, 1200), descend(700, 900, Action::SettingsWindow)},
     {{{1485, 1500}, kStillOpen, kAnyTime, {kSpeedBroken, both(kSpeedBroken, kDescentGroup), kSpeedBroken},
       {kAnyTime, kGreenFor, kAnyTime}}}},
    {"Apply + Save at 1,100 ft at 700 ft/min", kSink, true, 1700, 140,
     {level(12), level(5, Action::SettingsWindow), descend(700, 1100), descend(700, 600, Action::ApplyAndSave)},
     {{{1060, 1085}, {970, 995}, {7, 9}, {kSinkGroup, kStable}, {kGreenFor, kStableFor}}}},
    {"Apply + Save at 800 ft at 500 ft/min", kSink, true, 1700, 140,
     {level(12), level(5, Action::SettingsWindow), descend(700, 800), descend(500, 400, Action::ApplyAndSave)},
     {{{770, 790}, {705, 725}, {7, 9}, {kSinkGroup, kStable}, {kGreenFor, kStableFor}}}},
    {"a download adopted at 1,100 ft at 800 ft/min", kSink, true, 1700, 140,
     {level(12), descend(800, 1100), descend(800, 600, Action::DownloadAdopted)},
     {{{1078, 1100}, {980, 1000}, {7, 9}, {kSinkGroup, kStable}, {kGreenFor, kStableFor}}}},
    {"a download adopted at 700 ft at 400 ft/min", kSink, true, 1700, 140,
     {level(12), descend(800, 700), descend(400, 400, Action::DownloadAdopted)},
     {{{690, 700}, {635, 655}, {7, 9}, {kSinkGroup, kStable}, {kGreenFor, kStableFor}}}},
    {"an aircraft change at 1,200 ft at 700 ft/min", kSink, true, 1700, 140,
     {level(12), descend(700, 1200), descend(700, 600, Action::AircraftChange)},
     {{{1175, 1200}, {1075, 1100}, {7, 9}, {kSinkGroup, kStable}, {kGreenFor, kStableFor}}}},

    // It opens in a descent of more than 300 ft/min between 1500 and 100 ft.
    {"a rule broken at 250 ft/min, then 350 ft/min", kFlyTools, true, 1450, 160,
     {level(12), descend(250, 1400), descend(350, 1300)},
     {{{1390, 1400}, kStillOpen, kAnyTime, {kSpeedBroken}}}},
    {"a rule broken at 200 ft/min, then 400 ft/min", kFlyTools, true, 1300, 160,
     {level(12), descend(200, 1250), descend(400, 1150)},
     {{{1238, 1250}, kStillOpen, kAnyTime, {kSpeedBroken}}}},
    {"a rule broken from 95 ft down at 700 ft/min", kFlyTools, true, 95, 160,
     {level(12), descend(700, 30)}, {}},
    {"a rule broken from 99 ft down at 1,200 ft/min", kFlyTools, true, 99, 160,
     {level(12), descend(1200, 30)}, {}},
    // Open, it stays while the descent is faster than 100 ft/min, and closes
    // when the descent ends, and below 50 ft.
    {"a rule broken, 700 then 150 ft/min, then level", kFlyTools, true, 1700, 160,
     {level(12), descend(700, 1300), descend(150, 1250), level(5)},
     {{{1485, 1500}, {1250, 1250}, {36, 39}, {kSpeedBroken}}}},
    {"a rule broken, 900 then 120 ft/min, then a climb", kFlyTools, true, 1700, 160,
     {level(12), descend(900, 1300), descend(120, 1260), climb(500, 1400)},
     {{{1478, 1500}, {1260, 1275}, {32, 35}, {kSpeedBroken}}}},
    {"the descent ends with the rule broken", kSink, true, 1700, 140,
     {level(12), descend(1200, 1300), level(5)},
     {{{1480, 1500}, {1300, 1300}, {9, 11}, {kRuleBroken}}}},
    {"down to 20 ft with the rule broken", kSink, true, 600, 140,
     {descend(1200, 20)},
     {{{385, 405}, {40, 50}, {16, 19}, {kRuleBroken}}}},
    {"down to 20 ft at 700 ft/min with a rule broken", kFlyTools, true, 600, 160,
     {level(12), descend(700, 20)},
     {{{575, 600}, {40, 50}, {45, 48}, {kSpeedBroken}}}},

    // A replay closes it and changes nothing else: after the replay a window
    // the monitor kept open opens again, a window the pilot closed stays
    // closed, and what the replay showed is not judged.
    {"a replay of 10 s at 1,200 ft/min with the rule broken", kSink, true, 1700, 140,
     {level(12), descend(1200, 1300), replayed(descend(1200, 1100)), descend(1200, 900)},
     {{{1475, 1500}, {1285, 1300}, {9, 11}, {kRuleBroken}},
      {{1280, 1300}, kStillOpen, {19, 20.5}, {kRuleBroken}}}},
    {"a replay of 10 s at 1,500 ft/min with the rule broken", kSink, true, 1700, 140,
     {level(12), descend(1500, 1200), replayed(descend(1500, 950)), descend(1500, 700)},
     {{{1470, 1500}, {1180, 1200}, {11, 13}, {kRuleBroken}},
      {{1175, 1200}, kStillOpen, {19, 20.5}, {kRuleBroken}}}},
    {"a replay breaking the rule while the approach is stable", kSink, true, 1700, 140,
     {level(12), descend(700, 1100), replayed(descend(1200, 900)), descend(700, 800)}, {}},
    {"a replay at 1,500 ft/min while the approach is stable", kSink, true, 1700, 140,
     {level(12), descend(500, 1000), replayed(descend(1500, 700)), descend(500, 800)}, {}},
    {"CLOSE, then a replay above 1600 ft", kSink, true, 1700, 140,
     {level(12), descend(1200, 1300), descend(1200, 1200, Action::RightClickClose), replayed(climb(1500, 1700)),
      replayed(level(3)), descend(1200, 1000)},
     {{{1475, 1500}, {1250, 1300}, {9, 12}, {kRuleBroken}}}},
    {"CLOSE, then a replay above 1600 ft at 1,500 ft/min", kSink, true, 1700, 140,
     {level(12), descend(1500, 1200), descend(1500, 1100, Action::RightClickClose), replayed(climb(2000, 1800)),
      replayed(level(4)), descend(1500, 800)},
     {{{1470, 1500}, {1140, 1200}, {12, 15}, {kRuleBroken}}}},

    // The menu item opens it by hand and it stays open; it shows the lines
    // while the monitor would show them by itself, else its heading.
    {"the menu item outside an approach, then the first descent", kDefault, true, 1000, 140,
     {level(12), level(10, Action::MenuItem), descend(700, 700)},
     {{{1000, 1000}, kStillOpen, {35, 37}, {kHeading, kStable, kHeading}}}},
    // While Glideward is switched off for the aircraft, or in a replay, it
    // closes again within a second; switched off, it never opens by itself.
    {"switched off for the aircraft, started on a 3 NM final", kSwitchedOff, true, 1057, 140,
     {descend(700, 850), descend(700, 600, Action::MenuItem)},
     {{{850, 850}, {838, 850}, {0.1, 1.0}, {kHeading}}}},
    {"in a replay", kDefault, true, 1000, 140,
     {replayed(level(12)), replayed(level(5, Action::MenuItem))},
     {{{1000, 1000}, {1000, 1000}, {0.1, 1.0}, {kHeading}}}},
    // On a window the monitor opened, the menu item hides it until the next check.
    {"the menu item while the monitor shows a broken rule", kSink, true, 1700, 140,
     {level(12), descend(1200, 1300), descend(1200, 1100, Action::MenuItem)},
     {{{1480, 1500}, {1300, 1300}, {9, 11}, {kRuleBroken}},
      {{1290, 1300}, kStillOpen, {9, 11}, {kRuleBroken}}}},
    // Its right-click menu's CLOSE keeps it closed until the aircraft has
    // been above 1600 ft again.
    {"CLOSE in its right-click menu, then above 1600 ft again", kSink, true, 1700, 140,
     {level(12), descend(1200, 1300), descend(1200, 1000, Action::RightClickClose), climb(2000, 1700),
      descend(1200, 1400)},
     {{{1480, 1500}, {1250, 1300}, {9, 12}, {kRuleBroken}},
      {{1480, 1500}, kStillOpen, {4, 6}, {kRuleBroken}}}},
    // "Approach monitor (beta)" off: never by itself; by hand only its heading.
    {"the setting off, a rule broken, then the menu item", kSink, false, 1700, 140,
     {level(12), descend(1200, 1300), descend(1200, 1000, Action::MenuItem)},
     {{{1300, 1300}, kStillOpen, {14, 16}, {kHeading}}}},
};

std::string flightName(const ::testing::TestParamInfo<Flight>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(ReadMe, ApproachMonitorFlight, ::testing::ValuesIn(kFlights), flightName);
