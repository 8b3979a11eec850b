// The settings window: general settings and the current aircraft's profile,
// each edited in a working copy. It keeps its visibility and the copies and
// draws no pages.
#pragma once
#include <string>

#include "core/GeneralConfig.h"
#include "rules/AircraftConfig.h"
#include "ui/XPImgWindow.h"

class PreferencesWindow : public XPImgWindow {
public:
    static PreferencesWindow* Instance();
    explicit PreferencesWindow(WndMode mode);

    // Shows (reloading both working copies) or hides the window.
    void show(bool visible);
    // Reloads the aircraft profile from its file into the working copy, under
    // the profile lock (the caller must not hold it).
    void updateACContent();
    // Reloads the general settings from their file into the working copy.
    void updateGCContent();
    void buildInterface() override {}

    bool onlineModeEdit = false;
    std::string vaRepositoryEdit;
    AircraftConfig aircraftCopy;
    GeneralConfig generalCopy;
};
