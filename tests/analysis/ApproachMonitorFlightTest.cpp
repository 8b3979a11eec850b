// The approach monitor as a pilot meets it, one flight for each thing the
// pilot's ReadMe says of it: the whole plug-in in-process in the headless
// host, the aircraft flown along a vertical path (heights above the ground
// and vertical speeds, legs one after another) with the pilot's clicks on the
// way, and what the monitor's window did: when it showed, at what height, for
// how long, and the lines it showed.
//
// The simulator runs in step with the monitor's worker (MonitorRuns.h): each
// pass a run of the monitor's loop asks for is finished before the next
// frame. One thing is left to the threads, as in the simulator: the run reads
// the lines right after it asks for a pass, and whether the worker has the
// new ones ready by then is a race. Where that pass is the first with
// something to show, the window opens at that run or at the next, half a
// second later; the heights and times below allow for either.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PluginInProcess.h"
#include "SameColour.h"
#include "analysis/ApproachMonitor.h"
#include "analysis/Recorder.h"
#include "core/AllDref.h"
#include "support/MonitorRuns.h"
#include "support/ProcessOfItsOwn.h"
#include "ui/HUDWindow.h"

namespace fs = std::filesystem;

namespace {

// Frames of 0.25 s: the monitor's loop runs every second frame, and the
// recorder's, which refreshes the values the monitor reads, every frame (it
// asks for 0.2 s), so what the monitor reads does not depend on when the
// plug-in's start let the recorder begin.
constexpr double kDt = 0.25;
constexpr double kFeetPerMetre = 3.28084;

const char* const kVs = "sim/flightmodel/position/vh_ind_fpm";
const char* const kAgl = "kelvo/glideward/position/altitude_agl_ft";
const char* const kReplay = "sim/time/is_in_replay";

// The aircraft's profile: the default one, a copy of it switched off, or one
// rule: a Warning "Below 1000 fpm" in the group "Sink".
enum class Profile { Default, SwitchedOff, OneRule };

const char* const kOneRuleGroups = R"([
    {"name": "Sink", "requirements": [
        {"name": "Below 1000 fpm", "type": 2,
         "primaryCondition": "$sim/flightmodel/position/vh_ind_fpm > -1000"}]}
])";

// What the pilot does as a leg begins.
enum class Action { None, MenuItem, RightClickClose };

// One leg of the path: a climb or descent at `fpm` to a height, or level
// flight for some seconds.
struct Leg {
    double fpm;
    double toFt;
    double seconds;
    Action action;
};
Leg level(double seconds, Action action = Action::None) { return {0, 0, seconds, action}; }
Leg descend(double fpm, double toFt, Action action = Action::None) { return {-fpm, toFt, 0, action}; }
Leg climb(double fpm, double toFt, Action action = Action::None) { return {fpm, toFt, 0, action}; }

// One showing of the window, as the pilot saw it.
struct Showing {
    double openedFt = 0;
    double closedFt = -1;  // -1: still open when the flight ended
    double seconds = 0;
    std::vector<std::string> shown;  // what it showed, each change in order
};

struct Range {
    double low, high;
    bool holds(double value) const { return value >= low - 1e-6 && value <= high + 1e-6; }
};
constexpr Range kStillOpen{-1, -1};

struct ExpectedShowing {
    Range openedFt;
    Range closedFt;
    Range seconds;
    std::vector<std::string> shown;
};

struct Flight {
    const char* what;
    Profile profile;
    bool monitorSetting;  // "Approach monitor (beta)"
    bool replay;
    double startFt;
    std::vector<Leg> legs;
    std::vector<ExpectedShowing> expected;
};
// Test names and failure messages show the flight.
void PrintTo(const Flight& flight, std::ostream* out) { *out << flight.what; }

// The window's lines as it draws them: a colour's name, then the text.
const char* const kHeading = "Glideward - Approach monitor";
const std::string kStable = "green: ----- STABLE -----";
const std::string kSinkGroup = "green: Sink";
const std::string kRuleBroken = "orange: Below 1000 fpm";

std::string colourName(const ImVec4& colour) {
    if (sameColour(colour, ImVec4(0.2f, 0.9f, 0.2f, 1.0f))) return "green";
    if (sameColour(colour, ImVec4(1.0f, 1.0f, 0.0f, 1.0f))) return "yellow";
    if (sameColour(colour, ImVec4(0.89f, 0.32f, 0.03f, 1.0f))) return "orange";
    return "another colour";
}

std::string describe(const std::vector<Showing>& showings) {
    if (showings.empty()) return "never shown";
    std::ostringstream out;
    out << std::fixed << std::setprecision(0);
    for (const Showing& s : showings) {
        out << "\n  shown at " << s.openedFt << " ft, ";
        if (s.closedFt < 0)
            out << "still open at the end";
        else
            out << "closed at " << s.closedFt << " ft";
        out << std::setprecision(1) << " after " << s.seconds << " s:" << std::setprecision(0);
        for (const std::string& lines : s.shown) out << " [" << lines << "]";
    }
    return out.str();
}

class ApproachMonitorFlight : public PluginInProcessTest, public ::testing::WithParamInterface<Flight> {
protected:
    void TearDown() override {
        if (plugin.isEnabled()) plugin.disable();
        PluginInProcessTest::TearDown();
    }

    // The simulator folder as the pilot's X-Plane has it, the plug-in enabled
    // with the aircraft at the flight's first height.
    void prepare(const Flight& flight) {
        const fs::path preferences = fs::path(simRoot) / "Output/preferences/Glideward";
        fs::create_directories(preferences / "aircraftConfigs");
        const fs::path pluginFolder = fs::path(simRoot) / "Resources/plugins/Glideward";
        fs::create_directories(pluginFolder);
        fs::copy_file(GW_SOURCE_DIR "/rules/default_profile.gwcfg", pluginFolder / "default_profile.gwcfg");
        if (flight.profile != Profile::Default) {
            std::ifstream in(GW_SOURCE_DIR "/rules/default_profile.gwcfg");
            nlohmann::ordered_json profile = nlohmann::ordered_json::parse(in);
            profile["acf"] = {{"icao", "A320"}, {"author", "Glideward tests"}};
            profile["autoUpdate"] = false;
            profile["enabled"] = flight.profile != Profile::SwitchedOff;
            if (flight.profile == Profile::OneRule)
                profile["requirementGroups"] = nlohmann::ordered_json::parse(kOneRuleGroups);
            std::ofstream(preferences / "aircraftConfigs/A320_by_Glide.gwcfg") << profile.dump(4);
        }
        if (!flight.monitorSetting)
            std::ofstream(preferences / "general.cfg") << R"({"approachMonitor": {"enabled": false}})";
        host.setText("sim/aircraft/view/acf_ICAO", "A320");
        host.setText("sim/aircraft/view/acf_author", "Glideward tests");
        host.setFrameDuration(kDt);
        replay = flight.replay;
        aglFt = flight.startFt;
        setAircraft(0);
        ASSERT_NO_FATAL_FAILURE(startPlugin());
        ASSERT_TRUE(plugin.enable());
    }

    void setAircraft(double fpm) {
        const double metres = aglFt / kFeetPerMetre;
        host.set("sim/flightmodel/position/y_agl", metres);
        host.set("sim/flightmodel/position/elevation", metres);
        host.set(kVs, fpm);
        host.set("sim/flightmodel/failures/onground_any", aglFt <= 0 ? 1 : 0);
        host.set(kReplay, replay ? 1 : 0);
    }

    void fly(const Flight& flight) {
        for (const Leg& next : flight.legs) {
            leg = &next;
            legDone = false;
            levelEnds = host.elapsedSeconds() + next.seconds;
            ASSERT_NO_FATAL_FAILURE(act());
            while (!legDone) ASSERT_NO_FATAL_FAILURE(frame());
        }
        if (open) showings.back().seconds = host.elapsedSeconds() - openedAt;
    }

    void act() {
        if (leg->action == Action::MenuItem) {
            ASSERT_TRUE(host.clickMenuItem({"Plugins", "Glideward", "Show/hide approach monitor"}));
            note();
        }
        if (leg->action == Action::RightClickClose) {
            // The menu opens where the right click was; its first button,
            // "CLOSE approach monitor", lies just below and to the right.
            const simhost::WindowView v = *host.window(HUDWindow::Instance()->GetWindowId());
            click(v.left + 30, v.top - 12, true);
            frame();
            frame();  // the window grows to hold the menu
            click(v.left + 50, v.top - 30, false);
            ASSERT_TRUE(HUDWindow::Instance()->closedByUser) << "the button was not hit";
        }
    }

    // A click the window's interface sees: move, press, release, a frame each.
    void click(int x, int y, bool right) {
        host.moveMouse(x, y);
        frame();
        host.mouseDown(x, y, right);
        frame();
        host.mouseUp(x, y);
        frame();
    }

    // One frame of the leg; a pass the monitor's loop asks for in it is
    // waited for.
    void frame() {
        if (leg->fpm != 0 && !legDone) {
            aglFt += leg->fpm / 60 * kDt;
            const bool reached = leg->fpm < 0 ? aglFt <= leg->toFt : aglFt >= leg->toFt;
            if (reached) {
                aglFt = leg->toFt;
                legDone = true;
            }
        }
        setAircraft(leg->fpm);
        expectMonitorBeforeRecorder();
        // The monitor reads the live snapshot the recorder left in an earlier frame.
        AllDref& live = Recorder::Instance()->liveSnapshot;
        const bool asks = gwtest::monitorRunAsksForAPass(live.getAdditional(kVs, false).val(),
                                                         live.getAdditional(kAgl, false).val(),
                                                         live.getAdditional(kReplay, false).val() == 1);
        const int calls = gwtest::monitorLoopCalls(host);
        const std::uint64_t passes = ApproachMonitor::Instance()->completedPasses();
        host.runFrames(1);
        if (asks && gwtest::monitorLoopCalls(host) != calls) {
            ASSERT_TRUE(gwtest::waitForMonitorPass(passes));
        }
        note();
        if (leg->fpm == 0 && host.elapsedSeconds() >= levelEnds - 1e-9) legDone = true;
    }

    // Within a frame the monitor's loop runs before the recorder's, so the
    // snapshot read before the frame is the one the monitor reads in it.
    void expectMonitorBeforeRecorder() {
        int monitorAt = -1, recorderAt = -1, at = 0;
        for (const simhost::FlightLoopView& loop : host.flightLoops()) {
            if (loop.live && loop.callback == &ApproachMonitor::ApproachMonitorCallback) monitorAt = at;
            if (loop.live && loop.callback == &Recorder::flightLoopCallback) recorderAt = at;
            ++at;
        }
        if (monitorAt >= 0 && recorderAt >= 0) {
            EXPECT_LT(monitorAt, recorderAt);
        }
    }

    // What the window shows now, as it draws it: the monitor's lines while
    // the monitor wants it shown, else its heading.
    static std::string shownNow() {
        ApproachMonitor* monitor = ApproachMonitor::Instance();
        const std::vector<ApproachMonitorMessage> lines = monitor->getMonitorMessages();
        if (!monitor->showHud || lines.empty()) return kHeading;
        std::string text;
        for (const ApproachMonitorMessage& line : lines)
            text += (text.empty() ? "" : " + ") + colourName(line.color) + ": " + line.text;
        return text;
    }

    // Follows the window after a frame or a click.
    void note() {
        const bool visible = HUDWindow::Instance()->GetVisible();
        if (visible && !open) {
            showings.push_back({aglFt, -1, 0, {}});
            openedAt = host.elapsedSeconds();
        } else if (!visible && open) {
            showings.back().closedFt = aglFt;
            showings.back().seconds = host.elapsedSeconds() - openedAt;
        }
        open = visible;
        if (!visible) return;
        const std::string shown = shownNow();
        if (showings.back().shown.empty() || showings.back().shown.back() != shown)
            showings.back().shown.push_back(shown);
    }

    bool replay = false;
    double aglFt = 0;
    const Leg* leg = nullptr;
    bool legDone = false;
    double levelEnds = 0;  // a level leg's end, in the simulator's time
    bool open = false;
    double openedAt = 0;
    std::vector<Showing> showings;
};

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
    }
}

const Flight kFlights[] = {
    // A normal approach flown down from above 1600 ft leaves it closed: the
    // first check, near 1600 ft, finds it stable more than 3 s before 1500 ft.
    {"ILS through 1600 ft at 750 ft/min", Profile::Default, true, false, 1700,
     {level(12), descend(750, 40)}, {}},
    {"through 1600 ft at 1,500 ft/min", Profile::Default, true, false, 1700,
     {level(12), descend(1500, 1000)}, {}},
    // At about 2,000 ft/min or more "STABLE" shows for a moment.
    {"through 1600 ft at 2,500 ft/min", Profile::Default, true, false, 1700,
     {level(12), descend(2500, 1000), level(5)},
     {{{1450, 1500}, {1400, 1480}, {0.4, 1.6}, {kStable}}}},
    // The first descent after the start begins below 1500 ft: "STABLE" for about 3 s.
    {"started on a 3 NM final, about 940 ft at 700 ft/min", Profile::Default, true, false, 1057,
     {descend(700, 600)},
     {{{930, 945}, {880, 910}, {2.9, 3.6}, {kStable}}}},
    {"take-off, circuit at 1000 ft, then the final", Profile::Default, true, false, 0,
     {level(12), climb(2000, 1000), level(10), descend(700, 600)},
     {{{985, 1000}, {950, 970}, {2.9, 3.6}, {kStable}}}},
    // A broken rule opens it and shows in the Warning's orange; then its
    // group shows in green for up to 5 s, then "STABLE" until 3 s after the
    // approach became stable.
    {"a rule broken below 1500 ft", Profile::OneRule, true, false, 1700,
     {level(12), descend(700, 1200), descend(1200, 1000), descend(700, 600)},
     {{{1175, 1195}, {880, 920}, {16.5, 19}, {kRuleBroken, kSinkGroup, kStable}}}},
    {"a rule broken only above about 1,520 ft", Profile::OneRule, true, false, 1700,
     {level(12), descend(1200, 1520), descend(700, 1000)},
     {{{1490, 1500}, {1410, 1450}, {4.5, 7.5}, {kSinkGroup, kStable}}}},
    // It closes when the descent ends, and below 50 ft.
    {"the descent ends with the rule broken", Profile::OneRule, true, false, 1700,
     {level(12), descend(1200, 1300), level(5)},
     {{{1480, 1500}, {1300, 1300}, {9, 11}, {kRuleBroken}}}},
    {"down to 20 ft with the rule broken", Profile::OneRule, true, false, 600,
     {descend(1200, 20)},
     {{{385, 405}, {40, 50}, {16, 19}, {kRuleBroken}}}},
    // The menu item opens it by hand and it stays open; it shows the lines
    // while the monitor would show them by itself, else its heading.
    {"the menu item outside an approach, then the first descent", Profile::Default, true, false, 1000,
     {level(12), level(10, Action::MenuItem), descend(700, 700)},
     {{{1000, 1000}, kStillOpen, {35, 37}, {kHeading, kStable, kHeading}}}},
    // While Glideward is switched off for the aircraft, or in a replay, it
    // closes again within a second; switched off, it never opens by itself.
    {"switched off for the aircraft, started on a 3 NM final", Profile::SwitchedOff, true, false, 1057,
     {descend(700, 850), descend(700, 600, Action::MenuItem)},
     {{{850, 850}, {838, 850}, {0.1, 1.0}, {kHeading}}}},
    {"in a replay", Profile::Default, true, true, 1000,
     {level(12), level(5, Action::MenuItem)},
     {{{1000, 1000}, {1000, 1000}, {0.1, 1.0}, {kHeading}}}},
    // On a window the monitor opened, the menu item hides it until the next check.
    {"the menu item while the monitor shows a broken rule", Profile::OneRule, true, false, 1700,
     {level(12), descend(1200, 1300), descend(1200, 1100, Action::MenuItem)},
     {{{1480, 1500}, {1300, 1300}, {9, 11}, {kRuleBroken}},
      {{1290, 1300}, kStillOpen, {9, 11}, {kRuleBroken}}}},
    // Its right-click menu's CLOSE keeps it closed until the aircraft has
    // been above 1600 ft again.
    {"CLOSE in its right-click menu, then above 1600 ft again", Profile::OneRule, true, false, 1700,
     {level(12), descend(1200, 1300), descend(1200, 1000, Action::RightClickClose), climb(2000, 1700),
      descend(1200, 1400)},
     {{{1480, 1500}, {1250, 1300}, {9, 12}, {kRuleBroken}},
      {{1480, 1500}, kStillOpen, {4, 6}, {kRuleBroken}}}},
    // "Approach monitor (beta)" off: never by itself; by hand only its heading.
    {"the setting off, a rule broken, then the menu item", Profile::OneRule, false, false, 1700,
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
