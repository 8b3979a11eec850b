#include "analysis/Recorder.h"

#include "core/Log.h"
#include "rules/AircraftConfig.h"
#include "ui/PreferencesWindow.h"

Recorder* Recorder::Instance() {
    static Recorder instance;
    return &instance;
}

void Recorder::init() {
    // Runs on the main thread, possibly inside the profile reader, which may
    // hold the profile lock already.
    std::vector<std::string> replacements;
    for (const auto& pair : AircraftConfig::Instance()->replaceDref)
        replacements.push_back(pair.second);
    liveSnapshot.init(std::move(replacements));
}

void Recorder::setAircraftEnabled(bool enabled) {
    if (enabled) {
        init();
        running = true;
        Log(DEBUG, "setAircraftEnable(true)");
    } else {
        stop();
        Log(INFO,
            "Glideaward is disabled for this aircraft (%s).\nGo to "
            "Plugins->Glideward->Settings->Aircraft to enable this aircraft",
            AircraftConfig::Instance()->getICAO().c_str());
    }
    // The settings window shows the profile as its file now holds it.
    PreferencesWindow::Instance()->updateACContent();
}

void Recorder::stop() { running = false; }

void Recorder::loadOldReports() {}
