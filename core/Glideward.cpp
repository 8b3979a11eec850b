#include "core/Glideward.h"

#include <chrono>
#include <mutex>
#include <string>
#include <type_traits>

#include "XPLMPlugin.h"
#include "XPLMProcessing.h"
#include "analysis/ApproachMonitor.h"
#include "analysis/Recorder.h"
#include "analysis/TouchdownIndicator.h"
#include "core/BackgroundSave.h"
#include "core/Clock.h"
#include "core/GeneralConfig.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "core/Version.h"
#include "navdata/EarthNav.h"
#include "online/ManagedSendHTTP.h"
#include "rules/ProfileRelease.h"
#include "ui/DetailedReportWindow.h"
#include "ui/HUDWindow.h"
#include "ui/PreferencesWindow.h"
#include "ui/ReportWindow.h"
#include "ui/TouchdownIndicatorWindow.h"
#include "ui/WindowInstances.h"

std::unique_ptr<Glideward> environment;

namespace {
constexpr const char* kSettingsFile = "./Output/preferences/Glideward/general.cfg";
constexpr float kFirstMainLoopCall = 4.0f;
// How long a disable waits for running landing analyses.
constexpr std::chrono::seconds kAnalysisWaitAtDisable{10};

void sendUpdateMenuMessage() {
    XPLMSendMessageToPlugin(XPLMGetMyID(), kUpdateMenuMessage, nullptr);
}
}  // namespace

Glideward::Glideward()
    : lastConfig(),
      totalRunningTime("sim/time/total_running_time_sec", ReadOnly),
      acfIcao("sim/aircraft/view/acf_ICAO", ReadOnly),
      acfAuthor("sim/aircraft/view/acf_author", ReadOnly),
      officialConfig() {
    datarefHandler = std::make_unique<CustomDatarefHandler>();
    debugWindow = buildWindow<DebugWindow>(WndMode::Centered);

    // First uses of the four windows: they are built here, in this order,
    // before the settings are loaded.
    DetailedReportWindow::Instance()->showLastPage(9999);
    DetailedReportWindow::Instance()->hide();
    ReportWindow::Instance()->show(9999);
    ReportWindow::Instance()->hide();
    HUDWindow::Instance()->show(false);
    HUDWindow::Instance()->hide();
    TouchdownIndicatorWindow::Instance()->show(false);
    TouchdownIndicatorWindow::Instance()->hide();

    GeneralConfig* settings = GeneralConfig::Instance();
    settings->init(kSettingsFile);
    settings->load();
    Log(INFO, "User ID = %s", settings->getUserIDLogString().c_str());
    Log(INFO, "Plugin version = %s", plugin_version.to_string().c_str());

    XPLMRegisterFlightLoopCallback(&Glideward::everyFrameCallback, kFirstMainLoopCall, this);
    XPLMRegisterFlightLoopCallback(&Glideward::everySecondCallback, kFirstMainLoopCall, this);
    try {
        gw::profileSaves().start();
        EarthNav::Instance()->start();
        ProfileRelease::Instance().start();
        ManagedSendHTTP::Instance()->start();
        TouchdownIndicator::Instance()->start();
        ApproachMonitor::Instance()->start();
        if (settings->loadOldReports) {
            Log(DEBUG, "Auto load old reports");
            Recorder::Instance()->loadOldReports();
        }
    } catch (...) {
        // A failed enable is followed by no disable: leave nothing running.
        unregisterLoops();
        stopComponents();
        throw;
    }
}

Glideward::~Glideward() {
    Log(DEBUG, "Deconstruct Glideward.class START");
    unregisterLoops();
    stopComponents();
    // The profiles' downloads end with the queue's stop: the next enable asks
    // again, so none is left to be prepared after it.
    gw::guarded("AircraftConfig::endDownload", [this] {
        AircraftConfig::Instance()->endDownload();
        officialConfig.endDownload();
    });
    Log(DEBUG, "Deconstructed Glideward.class END");
}

void Glideward::unregisterLoops() {
    XPLMUnregisterFlightLoopCallback(&Glideward::everyFrameCallback, this);
    XPLMUnregisterFlightLoopCallback(&Glideward::everySecondCallback, this);
}

void Glideward::stopComponents() {
    gw::guarded("Recorder::stop", [] { Recorder::Instance()->stop(); });
    // A landing handed over just before the disable still gets its report;
    // analyses that take longer are waited for at unload.
    gw::guarded("Recorder::waitForAnalyses", [] { Recorder::Instance()->waitForAnalyses(kAnalysisWaitAtDisable); });
    gw::guarded("EarthNav::stop", [] { EarthNav::Instance()->stop(); });
    gw::guarded("ManagedSendHTTP::stop", [] { ManagedSendHTTP::Instance()->stop(); });
    // A download still taken over ends with the queue that delivered it, and
    // every profile file asked for is on the disk before the plug-in stops.
    AircraftConfig::Instance()->stopTakeOver();
    // The settings window lives until the plug-in stops: its copy's download
    // ends here too, queued or taken over.
    gw::guarded("PreferencesWindow::endDownload", [] {
        if (PreferencesWindow* window = WindowInstance<PreferencesWindow>::existing()) window->endDownload();
    });
    gw::guarded("ProfileRelease::stop", [] { ProfileRelease::Instance().stop(); });
    gw::guarded("profileSaves().stop", [] { gw::profileSaves().stop(); });
    gw::guarded("TouchdownIndicator::stop", [] { TouchdownIndicator::Instance()->stop(); });
    gw::guarded("ApproachMonitor::stop", [] { ApproachMonitor::Instance()->stop(); });
    // The lines the stopped components did not log are said before the
    // simulator's log is left.
    gw::RepeatableLine::sayCountsAndBeginAnew();
}

float Glideward::everyFrameCallback(float, float, int, void* refcon) {
    return gw::guardedValue(-1.0f, __PRETTY_FUNCTION__, [refcon] {
        const float runningTime = static_cast<Glideward*>(refcon)->totalRunningTime;
        return runningTime < 1.0f ? 1.0f : -1.0f;
    });
}

float Glideward::everySecondCallback(float, float, int, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__, [&] { static_cast<Glideward*>(refcon)->detectChanges(); });
    gw::RepeatableLine::sayCountsOfPastSpans();
    return 1.0f;
}

void Glideward::detectChanges() {
    const std::string icao = acfIcao;
    const std::string author = acfAuthor;
    const std::string aircraft = icao + "_by_" + author;
    // A profile that could not be applied is tried again on its back-off,
    // while the rest of this loop goes on with the profile in place.
    const bool retry = profileRetry.pending() && profileRetry.aircraft() == aircraft;
    const bool aircraftChanged = lastConfig.getICAO() != icao || lastConfig.getAuthor() != author;
    if (retry ? profileRetry.due(gw::utcMicroseconds()) : aircraftChanged) {
        applyAircraftChange(icao, author, retry);
        // Applied or not, the new aircraft's profile is the one in place now:
        // the menu follows it.
        sendUpdateMenuMessage();
        rememberProfile();
    } else {
        keepLiveSnapshotCurrent();
    }
    // A profile changed in place (download, settings window) reaches the menu here.
    bool profileChanged = false;
    {
        // The monitor's worker writes the conditions' evaluation state of the
        // process-wide profile under the profile lock. The menu update reads
        // the profile itself, so it runs outside the lock.
        std::lock_guard<std::mutex> lock(profileMutex());
        profileChanged = *AircraftConfig::Instance() != lastConfig;
    }
    if (profileChanged) {
        sendUpdateMenuMessage();
        Log(DEBUG, "AircraftConfig changes detected. Updating menu.");
        rememberProfile();
    }
}

void Glideward::keepLiveSnapshotCurrent() {
    // With the aircraft's profile on or off: the settings window's checks and
    // the debug window's conditions read the live snapshot either way.
    Recorder* recorder = Recorder::Instance();
    recorder->refreshWhileStopped();
    recorder->takePublishedDatarefs();
}

static_assert(std::is_nothrow_move_assignable_v<AircraftConfig>,
              "rememberProfile relies on a move that cannot fail");

void Glideward::rememberProfile() {
    // Copied under the profile lock, then moved in: a copy that fails leaves
    // lastConfig as it was, so the next call sees the change again and retries.
    AircraftConfig copy = [] {
        std::lock_guard<std::mutex> lock(profileMutex());
        return *AircraftConfig::Instance();
    }();
    lastConfig = std::move(copy);
}

void Glideward::applyAircraftChange(const std::string& icao, const std::string& author, bool retry) {
    // A profile that cannot be applied (the memory ran out) is tried again with
    // back-off, logged once, and without asking the repository again. A
    // replacement dataref the aircraft does not publish (yet) is no such
    // cause: the profile applies without it and the recorder records.
    const std::string aircraft = icao + "_by_" + author;
    if (!retry)
        Log(INFO, "Aircraft change detected:%s_by_%s->%s_by_%s;", lastConfig.getICAO().c_str(),
            lastConfig.getAuthor().c_str(), icao.c_str(), author.c_str());
    try {
        loadAircraftConfig(!retry);
        if (retry) Log(INFO, "Aircraft profile of %s applied.", aircraft.c_str());
        profileRetry.clear();
    } catch (const std::exception& e) {
        retryLater(aircraft, e.what());
    }
}

void Glideward::retryLater(const std::string& aircraft, const std::string& reason) {
    if (profileRetry.failed(aircraft, gw::utcMicroseconds()))
        Log(ERROR, "Could not apply the aircraft profile of %s: %s. Trying again in %lld s, then less often.",
            aircraft.c_str(), reason.c_str(), static_cast<long long>(profileRetry.delaySeconds()));
}

void Glideward::loadAircraftConfig(bool downloads) {
    Recorder::Instance()->stop();
    const std::string icao = acfIcao;
    const std::string author = acfAuthor;
    Log(DEBUG, "(Re)loading aircraft: %s by %s", icao.c_str(), author.c_str());
    AircraftConfig* profile = AircraftConfig::Instance();
    // A retry reads the same aircraft's file again and asks for no download:
    // a download being taken over into its profiles still arrives. Another
    // aircraft's profile ends it; that aircraft's own downloads follow.
    const auto replace = [downloads](AircraftConfig& target, const AircraftConfig& source) {
        if (downloads) {
            target = source;
        } else {
            target.replaceKeepingTakeOver(source);
        }
    };
    {
        // Replacing and reading the profile is one change for the threads that
        // read it; the copy is taken before any of them can evaluate it.
        std::lock_guard<std::mutex> lock(profileMutex());
        replace(*profile, AircraftConfig(icao, author, false));
        profile->load();
        replace(officialConfig, *profile);
    }
    if (!downloads) {
        Log(DEBUG, "Retry without download");
    } else if (profile->autoUpdate) {
        profile->download(true, false);
        officialConfig.download(false, true);
    } else {
        Log(DEBUG, "Aircraft auto-update disabled");
    }
    Recorder::Instance()->setAircraftEnabled(profile->enabled);
}

void Glideward::TogglePreferencesWindow() {
    PreferencesWindow* window = PreferencesWindow::Instance();
    window->show(!window->GetVisible());
}

void Glideward::ToggleReportWindow() {
    ReportWindow* window = ReportWindow::Instance();
    if (window->GetVisible())
        window->hide();
    else
        window->show(9999);
}

void Glideward::ToggleDebugWindow() { debugWindow->SetVisible(!debugWindow->GetVisible()); }

void Glideward::ToggleDetailedReportWindow() {
    DetailedReportWindow* window = DetailedReportWindow::Instance();
    if (window->GetVisible())
        window->hide();
    else
        window->showLastPage(9999);
}

void Glideward::ToggleAppMonitorWindow() {
    HUDWindow* window = HUDWindow::Instance();
    if (window->GetVisible())
        window->hide();
    else
        window->show(true);
}

void Glideward::ToggleTDIWindow() {
    TouchdownIndicatorWindow* window = TouchdownIndicatorWindow::Instance();
    if (window->GetVisible())
        window->hide();
    else
        window->show(true);
}
