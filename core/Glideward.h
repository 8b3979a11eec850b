// The plug-in's main object: built at every enable and destroyed at disable,
// it starts and stops the components in a fixed order, runs the two main
// flight loops (aircraft and profile changes) and offers the window toggles
// that the plug-in's commands call.
#pragma once
#include <memory>
#include <string>

#include "core/CustomDatarefHandler.h"
#include "core/DataRefAccess.h"
#include "rules/AircraftConfig.h"
#include "rules/ProfileRetry.h"
#include "ui/DebugWindow.h"

// The plug-in's own message that rebuilds the check-height submenu.
constexpr int kUpdateMenuMessage = 0x0FFFFFF1;

class Glideward {
public:
    Glideward();
    ~Glideward();
    Glideward(const Glideward&) = delete;
    Glideward& operator=(const Glideward&) = delete;

    static float everyFrameCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                    int counter, void* refcon);
    static float everySecondCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                     int counter, void* refcon);

    // Replaces the process-wide profile by the one of the aircraft now loaded;
    // `downloads` also asks the repository for it (not on a retry). Throws when
    // the profile cannot be applied (the memory ran out); a replacement dataref
    // the simulator does not publish is left out.
    void loadAircraftConfig(bool downloads = true);

    void TogglePreferencesWindow();
    void ToggleReportWindow();
    void ToggleDebugWindow();
    void ToggleDetailedReportWindow();
    void ToggleAppMonitorWindow();
    void ToggleTDIWindow();

    const DebugWindow& getDebugWindow() const { return *debugWindow; }

private:
    void detectChanges();
    // lastConfig becomes a copy of the process-wide profile, or stays as it was.
    void rememberProfile();
    // Applies the profile of the aircraft now loaded, or arranges a later
    // retry; `retry` when that aircraft's earlier try failed.
    void applyAircraftChange(const std::string& icao, const std::string& author, bool retry);
    // Arranges a later retry of the profile of `aircraft`, which could not be
    // applied for `reason`; the aircraft's first failure is logged.
    void retryLater(const std::string& aircraft, const std::string& reason);
    // Rules in force keep the recorder recording whatever replacement
    // datarefs they name; a name looked up in vain that the simulator
    // publishes late (or again, after its publisher withdrew it) joins the
    // live snapshot once it does. While the recorder's loop is stopped (the
    // aircraft's profile off), the snapshot is refreshed here.
    static void keepLiveSnapshotCurrent();
    void unregisterLoops();
    static void stopComponents();

    AircraftConfig lastConfig;
    DataRefAccess<float> totalRunningTime;
    DataRefAccess<std::string> acfIcao;
    DataRefAccess<std::string> acfAuthor;
    std::unique_ptr<DebugWindow> debugWindow;
    std::unique_ptr<CustomDatarefHandler> datarefHandler;
    AircraftConfig officialConfig;
    ProfileRetry profileRetry;
};

// The main object while the plug-in is enabled; empty otherwise. Written only
// by the entry points, read by the command handlers (simulator thread only).
extern std::unique_ptr<Glideward> environment;
