// The approach monitor's flights: the whole plug-in in-process in the
// headless host, the aircraft flown along a vertical path (heights above the
// ground and vertical speeds, legs one after another, some of them a replay)
// with the pilot's clicks and the profile's readings on the way, and what the
// monitor's window did: when it showed, at what height, for how long, and the
// lines it showed.
//
// The simulator runs in step with the monitor's worker (MonitorRuns.h): each
// pass a run of the monitor's loop asks for is finished before the next
// frame. One thing is left to the threads, as in the simulator: the run reads
// the lines right after it asks for a pass, and whether the worker has the
// new ones ready by then is a race. Where that pass is the first with
// something to show, the window opens at that run or at the next, half a
// second later.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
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
#include "core/GeneralConfig.h"
#include "online/OnlineInfo.h"
#include "online/TakeOverSupport.h"
#include "rules/AircraftConfig.h"
#include "support/MonitorRuns.h"
#include "ui/ControlClicks.h"
#include "ui/HUDWindow.h"
#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"

namespace monitorflight {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Frames of 0.25 s: the monitor's loop runs every second frame, and the
// recorder's, which refreshes the values the monitor reads, every frame (it
// asks for 0.2 s), so what the monitor reads does not depend on when the
// plug-in's start let the recorder begin.
constexpr double kDt = 0.25;
constexpr double kFeetPerMetre = 3.28084;

const char* const kVs = "sim/flightmodel/position/vh_ind_fpm";
const char* const kAgl = "kelvo/glideward/position/altitude_agl_ft";
const char* const kReplay = "sim/time/is_in_replay";

// The aircraft's profile: Glideward's default one (the aircraft has no file
// of its own, so Glideward gives it a copy of its default, which has no
// rules), or a file with these requirement groups, taken from JSON or from
// another profile file of the sources, switched on or off for the aircraft.
struct Profile {
    const char* groups = nullptr;    // a JSON array of requirement groups
    const char* groupsOf = nullptr;  // a profile file under the sources
    bool enabled = true;
};

// What happens as a leg begins: the pilot's clicks, a reading of the
// profile (the settings window opening, "Apply + Save" in it, a download
// adopted), an aircraft change to an A321 with the same profile.
enum class Action { None, MenuItem, RightClickClose, SettingsWindow, ApplyAndSave, DownloadAdopted, AircraftChange };

// One leg of the path: a climb or descent at `fpm` to a height, or level
// flight for some seconds; a replay shows it instead of the flight.
struct Leg {
    double fpm;
    double toFt;
    double seconds;
    Action action;
    bool replay;
};
inline Leg level(double seconds, Action action = Action::None) { return {0, 0, seconds, action, false}; }
inline Leg descend(double fpm, double toFt, Action action = Action::None) { return {-fpm, toFt, 0, action, false}; }
inline Leg climb(double fpm, double toFt, Action action = Action::None) { return {fpm, toFt, 0, action, false}; }
inline Leg replayed(Leg leg) {
    leg.replay = true;
    return leg;
}

// One showing of the window, as the pilot saw it.
struct Showing {
    double openedFt = 0;
    double closedFt = -1;  // -1: still open when the flight ended
    double seconds = 0;
    std::vector<std::string> shown;  // what it showed, each change in order
    std::vector<double> shownFor;    // how long it showed each, in seconds
};

struct Range {
    double low, high;
    bool holds(double value) const { return value >= low - 1e-6 && value <= high + 1e-6; }
};
constexpr Range kStillOpen{-1, -1};
constexpr Range kAnyTime{0, 1e9};

struct ExpectedShowing {
    Range openedFt;
    Range closedFt;
    Range seconds;
    std::vector<std::string> shown;
    std::vector<Range> shownFor = {};  // empty: not looked at
};

struct Flight {
    const char* what;
    Profile profile;
    bool monitorSetting;  // "Approach monitor (beta)"
    double startFt;
    double kn;  // indicated airspeed throughout
    std::vector<Leg> legs;
    std::vector<ExpectedShowing> expected;
};
// Test names and failure messages show the flight.
inline void PrintTo(const Flight& flight, std::ostream* out) { *out << flight.what; }

// The window's heading, shown without the monitor's lines.
const char* const kHeading = "Glideward - Approach monitor";

inline std::string colourName(const ImVec4& colour) {
    if (sameColour(colour, ImVec4(0.2f, 0.9f, 0.2f, 1.0f))) return "green";
    if (sameColour(colour, ImVec4(1.0f, 1.0f, 0.0f, 1.0f))) return "yellow";
    if (sameColour(colour, ImVec4(0.89f, 0.32f, 0.03f, 1.0f))) return "orange";
    return "another colour";
}

inline std::string describe(const std::vector<Showing>& showings) {
    if (showings.empty()) return "never shown";
    std::ostringstream out;
    out << std::fixed << std::setprecision(0);
    for (const Showing& s : showings) {
        out << "\n  shown at " << s.openedFt << " ft, ";
        if (s.closedFt < 0)
            out << "still open at the end";
        else
            out << "closed at " << s.closedFt << " ft";
        out << std::setprecision(2) << " after " << s.seconds << " s:";
        for (std::size_t i = 0; i < s.shown.size(); ++i) out << " [" << s.shown[i] << " " << s.shownFor[i] << " s]";
        out << std::setprecision(0);
    }
    return out.str();
}

// A download's take-over goes to its end in the frame that delivers it,
// however busy the machine: the profile is adopted between two frames.
class WholeTakeOverAtDelivery {
public:
    WholeTakeOverAtDelivery() : before(ProfileTakeOver::frameBudget()) {
        ProfileTakeOver::frameBudget() = std::chrono::hours(1);
    }
    ~WholeTakeOverAtDelivery() { ProfileTakeOver::frameBudget() = before; }

private:
    ProfileTakeOver::Clock::duration before;
};

class ApproachMonitorFlight : public PluginInProcessTest, public ::testing::WithParamInterface<Flight> {
protected:
    void TearDown() override {
        prefs::trackControls(nullptr);
        if (plugin.isEnabled()) plugin.disable();
        PluginInProcessTest::TearDown();
    }

    // The profile file of an aircraft, as the pilot keeps it.
    ordered_json profileFile(const Profile& profile, const std::string& icao) const {
        std::ifstream in(GW_SOURCE_DIR "/rules/default_profile.gwcfg");
        ordered_json file = ordered_json::parse(in);
        file["acf"] = {{"icao", icao}, {"author", "Glideward tests"}};
        file["autoUpdate"] = false;
        file["enabled"] = profile.enabled;
        if (profile.groups) file["requirementGroups"] = ordered_json::parse(profile.groups);
        if (profile.groupsOf) {
            std::ifstream other(std::string(GW_SOURCE_DIR "/") + profile.groupsOf);
            file["requirementGroups"] = ordered_json::parse(other)["requirementGroups"];
        }
        return file;
    }

    // The simulator folder as the pilot's X-Plane has it, the plug-in enabled
    // with the aircraft at the flight's first height.
    void prepare(const Flight& flight) {
        const fs::path preferences = fs::path(simRoot) / "Output/preferences/Glideward";
        fs::create_directories(preferences / "aircraftConfigs");
        const fs::path pluginFolder = fs::path(simRoot) / "Resources/plugins/Glideward";
        fs::create_directories(pluginFolder);
        fs::copy_file(GW_SOURCE_DIR "/rules/default_profile.gwcfg", pluginFolder / "default_profile.gwcfg");
        if (flight.profile.groups || flight.profile.groupsOf) {
            for (const char* icao : {"A320", "A321"})
                std::ofstream(preferences / "aircraftConfigs" / (std::string(icao) + "_by_Glide.gwcfg"))
                    << profileFile(flight.profile, icao).dump(4);
            downloaded = profileFile(flight.profile, "A320");
        }
        if (!flight.monitorSetting)
            std::ofstream(preferences / "general.cfg") << R"({"approachMonitor": {"enabled": false}})";
        host.setText("sim/aircraft/view/acf_ICAO", "A320");
        host.setText("sim/aircraft/view/acf_author", "Glideward tests");
        host.set("sim/flightmodel/position/indicated_airspeed", flight.kn);
        host.setFrameDuration(kDt);
        aglFt = flight.startFt;
        setAircraft(0);
        prefs::trackControls(&spots);
        ASSERT_NO_FATAL_FAILURE(startPlugin());
        ASSERT_TRUE(plugin.enable());
    }

    void setAircraft(double fpm) {
        const double metres = aglFt / kFeetPerMetre;
        host.set("sim/flightmodel/position/y_agl", metres);
        host.set("sim/flightmodel/position/elevation", metres);
        host.set(kVs, fpm);
        host.set("sim/flightmodel/failures/onground_any", aglFt <= 0 ? 1 : 0);
        host.set(kReplay, leg && leg->replay ? 1 : 0);
    }

    void fly(const Flight& flight) {
        for (const Leg& next : flight.legs) {
            // A replay shows other values; after it the flight goes on where it was.
            const bool replaying = leg && leg->replay;
            if (next.replay && !replaying) flownFt = aglFt;
            if (!next.replay && replaying) aglFt = flownFt;
            leg = &next;
            legDone = false;
            levelEnds = host.elapsedSeconds() + next.seconds;
            ASSERT_NO_FATAL_FAILURE(act());
            while (!legDone) ASSERT_NO_FATAL_FAILURE(frame());
        }
        if (open) noteEnd();
    }

    void act() {
        switch (leg->action) {
            case Action::None:
                break;
            case Action::MenuItem:
                ASSERT_TRUE(host.clickMenuItem({"Plugins", "Glideward", "Show/hide approach monitor"}));
                note();
                break;
            case Action::RightClickClose: {
                // The menu opens where the right click was; its first button,
                // "CLOSE approach monitor", lies just below and to the right.
                const simhost::WindowView v = *host.window(HUDWindow::Instance()->GetWindowId());
                click(v.left + 30, v.top - 12, true);
                frame();
                frame();  // the window grows to hold the menu
                click(v.left + 50, v.top - 30, false);
                ASSERT_TRUE(HUDWindow::Instance()->closedByUser) << "the button was not hit";
                break;
            }
            case Action::SettingsWindow:
                ASSERT_TRUE(host.clickMenuItem({"Plugins", "Glideward", "Settings"}));
                break;
            case Action::ApplyAndSave: {
                ASSERT_TRUE(PreferencesWindow::Instance()->GetVisible()) << "the settings window is not open";
                ASSERT_NO_FATAL_FAILURE(clickSettings("Aircraft"));
                const int readings = profileReadings();
                ASSERT_NO_FATAL_FAILURE(clickSettings("\uf0c7 Apply + Save"));
                ASSERT_GT(profileReadings(), readings) << "\"Apply + Save\" did not read the profile";
                break;
            }
            case Action::DownloadAdopted: {
                // The download comes as the request queue's worker hands it
                // over: the plug-in's own completion and take-over adopt it.
                GeneralConfig::Instance()->set_onlineMode(true);
                OnlineInfo::Instance()->isOnlineEvent(true);
                const WholeTakeOverAtDelivery wholeTakeOver;
                ASSERT_NO_FATAL_FAILURE(gwtest::deliver(*AircraftConfig::Instance(), downloaded));
                ASSERT_FALSE(AircraftConfig::Instance()->takeOverRunning());
                break;
            }
            case Action::AircraftChange:
                host.setText("sim/aircraft/view/acf_ICAO", "A321");
                break;
        }
    }

    // Lines of the log that say the profile's file was read.
    int profileReadings() const {
        int n = 0;
        for (const std::string& line : host.logLines())
            if (line.find("LoadFile(") != std::string::npos) ++n;
        return n;
    }

    // Clicks a control of the settings window. "Apply + Save" reads the
    // profile, so the click's release comes in a frame without a run of the
    // monitor's loop: no pass is under way while the profile changes.
    void clickSettings(const std::string& label) {
        do {
            ASSERT_NO_FATAL_FAILURE(frame());
        } while (!monitorRanInLastFrame);
        const PreferencesWindow* window = PreferencesWindow::Instance();
        ASSERT_TRUE(spots.count(label) > 0) << "no control \"" << label << "\" on screen";
        const auto [x, y] = gwtest::controlBoxel(*host.window(window->GetWindowId()), spots, label);
        click(x, y, false);
        ASSERT_FALSE(monitorRanInLastFrame) << "the click's release came with a run of the monitor's loop";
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
        monitorRanInLastFrame = gwtest::monitorLoopCalls(host) != calls;
        if (asks && monitorRanInLastFrame) {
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
            showings.push_back({aglFt, -1, 0, {}, {}});
            openedAt = host.elapsedSeconds();
        } else if (!visible && open) {
            showings.back().closedFt = aglFt;
            noteEnd();
        }
        open = visible;
        if (!visible) return;
        const std::string shown = shownNow();
        Showing& showing = showings.back();
        if (showing.shown.empty() || showing.shown.back() != shown) {
            if (!showing.shown.empty()) showing.shownFor.back() = host.elapsedSeconds() - shownSince;
            showing.shown.push_back(shown);
            showing.shownFor.push_back(0);
            shownSince = host.elapsedSeconds();
        }
    }

    // The last showing ends (closed, or the flight's end).
    void noteEnd() {
        Showing& showing = showings.back();
        showing.seconds = host.elapsedSeconds() - openedAt;
        if (!showing.shownFor.empty()) showing.shownFor.back() = host.elapsedSeconds() - shownSince;
    }

    double aglFt = 0;
    double flownFt = 0;  // where a replay began
    const Leg* leg = nullptr;
    bool legDone = false;
    double levelEnds = 0;  // a level leg's end, in the simulator's time
    bool monitorRanInLastFrame = false;
    bool open = false;
    double openedAt = 0;
    double shownSince = 0;
    std::vector<Showing> showings;
    // The flight's profile, as a download brings it.
    ordered_json downloaded;
    prefs::ControlSpots spots;
};

}  // namespace monitorflight
