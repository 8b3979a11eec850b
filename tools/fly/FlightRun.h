// One scenario flight through the headless host with the real plug-in loaded:
// the flight model sets the simulator's datarefs every frame, the plug-in runs
// its loops, and every frame's true values and published datarefs go to
// trace.csv. Log.txt and whatever the plug-in writes stay in the folder.
#pragma once
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "simhost/Host.h"
#include "tools/fly/HostValues.h"
#include "tools/fly/SimFolder.h"
#include "tools/scenario/Airfield.h"
#include "tools/scenario/Flight.h"
#include "tools/scenario/Truth.h"

namespace fly {

// The aircraft the host shows the plug-in.
constexpr const char* kAircraftIcao = "A320";
constexpr const char* kAircraftAuthor = "Glideward scenarios";
// The plug-in's settings, profiles and reports, in the simulator's folder.
constexpr const char* kPreferencesFolder = kPreferencesEntry;
constexpr const char* kReportsFolder = "Output/preferences/Glideward/reports";

struct RunOptions {
    std::string pluginPath;  // absolute
    std::string folder;      // prepared by prepareFlightFolder; becomes the simulator's folder
    double dt = 1.0 / 60;
    scenario::FlightOptions flight;
    // Called after every frame with the flight's time (tests switch the plug-in off and on here).
    std::function<void(const scenario::State&, simhost::Plugin&)> afterFrame;
    std::FILE* progress = nullptr;  // a progress line while flying, when set
    // Real time the flight waits after its last frame for the plug-in's
    // landing analyses to end, the simulator running meanwhile.
    double analysisWaitSeconds = 120;
    // Real time the flight waits before it starts for the plug-in's
    // navigation loaders (the aircraft held at its first position).
    double navigationWaitSeconds = 120;
    // An aircraft profile file installed for the flight when the folder holds
    // none for the aircraft; empty: the plug-in makes its default one.
    std::string aircraftProfile;
    // The flight's general settings turn the touchdown indicator on.
    bool touchdownIndicator = true;
    // Pictures of the plug-in's windows in the folder (WindowPictures.h).
    bool pictures = true;
    // Asked before every frame: true stops the flight there, and the plug-in
    // is stopped and unloaded as after any flight.
    std::function<bool()> stopRequested;
};

// Where the flight's last frame (the trace's last row) left the aircraft.
struct FlightEnd {
    bool onGround = true;
    bool onRunway = true;  // on the landing runway, between its ends
    double aglFt = 0;
    double verticalSpeedFpm = 0;
    double groundspeedKn = 0;
    double centerlineM = 0;  // from the landing runway's centre line, extended beyond its ends
    bool enginesRunning = true;
};

struct RunResult {
    bool loaded = false;  // the plug-in loaded, started and enabled, and knows the world
    bool notAPlugin = false;  // the file could not be loaded as a plug-in: nothing flew
    std::string pluginName;  // as the plug-in named itself at its start: "Glideward 1.3.3"
    std::string error;
    scenario::Truth truth;
    Detected detected;
    int frames = 0;
    std::vector<std::string> offMainThreadCalls;
    std::vector<std::string> faults;
    std::string leftRegistered;  // empty when the unload left nothing behind
    // The report files the plug-in saved during the flight, oldest first.
    std::vector<std::string> reports;
    // The window pictures written, trace.csv and truth.json (empty when they
    // could not be written).
    std::vector<std::string> pictures;
    std::string traceFile;
    std::string truthFile;
    // The aircraft profile file the flight used: the run's own
    // (RunOptions::aircraftProfile), or the one its folder held (a simulator
    // folder's, copied in); empty when the plug-in made its default one.
    std::string aircraftProfile;
    bool folderProfile = false;
    // The report show mode of the flight's general settings (reportShowMode),
    // and whether they have the plug-in save every report.
    int reportShowMode = 1;
    bool reportAutoSave = true;
    // Reports the plug-in made (its "New report ready!" lines), and whether a
    // report window showed (known only when the run takes pictures).
    int reportsMade = 0;
    bool reportShown = false;
    // Where the flight ended (as it was when stopped, for a stopped run).
    FlightEnd end;
    // The run's stopRequested stopped it before its end.
    bool stopped = false;
    // Recordings the plug-in ended (each one analysed) and analyses that ended.
    int recordingsEnded = 0;
    int analysesEnded = 0;
};

RunResult runFlight(const scenario::Runway& runway, const std::optional<scenario::ApproachAid>& aid,
                    const RunOptions& options);

}  // namespace fly
