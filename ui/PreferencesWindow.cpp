// The settings window: construction, opening, the refreshes of the working
// copies and the choice of what a frame draws.
#include "ui/PreferencesWindow.h"

#include <mutex>

#include "core/Log.h"
#include "ui/Colours.h"
#include "ui/PreferencesWidgets.h"
#include "ui/WindowInstances.h"
#include "ui/WindowPlacement.h"

PreferencesWindow* PreferencesWindow::Instance() { return WindowInstance<PreferencesWindow>::get(WndMode::Centered); }

PreferencesWindow::PreferencesWindow(WndMode mode)
    : XPImgWindow(mode, WndStyle::Decorated, WndRect{0, 150, 800, 0}) {
    SetWindowTitle("Glideward: Settings");
    SetWindowResizingLimits(300, 400, 800, 1500);
    // The window's own context is current after construction; the colour
    // stays pushed for every frame.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colour::clearBackground);
    // The initial rect is then replaced by a geometry centred horizontally on the screen. It is
    // 600 wide (c - 300 to c + 300) and 750 tall (150 to 900 below the screen's top).
    const ScreenBounds s = screenBounds();
    const int c = screenCentre(s);
    SetWindowGeometry(c - 300, s.top - 150, c + 300, s.top - 900);
}

void PreferencesWindow::show(bool visible) {
    SetVisible(visible);
    // Both copies are reloaded only when the window is shown, so reopening it discards unsaved
    // edits.
    if (!visible) return;
    updateACContent();
    updateGCContent();
}

void PreferencesWindow::updateACContent() {
    // Reading the file changes the process-wide profile, and the copy reads the
    // conditions' evaluation state that the monitor's worker writes: both
    // under the profile lock.
    AircraftConfig* profile = AircraftConfig::Instance();
    {
        std::lock_guard<std::mutex> lock(profileMutex());
        profile->load();
        aircraftCopy = *profile;
    }
    // A reload clears any save-failed or dropped-edit notice.
    aircraftNotice = AircraftNotice::None;
    rescanRequirementList();
}

void PreferencesWindow::updateGCContent() {
    GeneralConfig* settings = GeneralConfig::Instance();
    settings->load();
    generalCopy = *settings;
    onlineModeEdit = settings->get_onlineMode();
    vaRepositoryEdit = settings->get_va_github();
    generalSaveFailed = false;
}

void PreferencesWindow::endDownload() {
    aircraftCopy.stopTakeOver();
    aircraftCopy.endDownload();
}

void PreferencesWindow::rescanRequirementList() {
    // previousSelectedIndex differs from selectedIndex, so the next resolveTopLevelSelection
    // treats index 0 as a fresh pick. On an empty list, selectedGroup turns index 0 into null.
    selectedIndex = 0;
    previousSelectedIndex = -1;
    memberGroupIndex = -1;
    memberIndex = -1;
}

RequirementGroup* PreferencesWindow::selectedGroup() {
    // A member selection takes precedence, and any index outside the list, such as one left stale
    // by a change, yields null.
    const int index = memberGroupIndex >= 0 ? memberGroupIndex : selectedIndex;
    if (index < 0 || index >= static_cast<int>(aircraftCopy.requirementGroups.size())) return nullptr;
    return &aircraftCopy.requirementGroups[static_cast<std::size_t>(index)];
}

Requirement* PreferencesWindow::selectedRequirement() {
    RequirementGroup* group = selectedGroup();
    if (!group) return nullptr;
    auto& requirements = group->requirements;
    if (memberGroupIndex >= 0) {
        if (memberIndex < 0 || memberIndex >= static_cast<int>(requirements.size())) return nullptr;
        return &requirements[static_cast<std::size_t>(memberIndex)];
    }
    // A named group's header selects no requirement.
    if (!group->getGroupName().empty() || requirements.empty()) return nullptr;
    return &requirements.front();
}

void PreferencesWindow::buildInterface() {
    // The control record is cleared first so that it holds only this frame's controls.
    prefs::beginControlFrame();
    if (activeView == 1) {
        // The editor replaces the tabs, and the return keeps them from drawing in the same frame.
        // The edit is applied only on the frame APPLY returns a value.
        if (const std::optional<Requirement> edited = drawRequirementWindow(requirementEdit))
            applyRequirementEdit(*edited);
        return;
    }
    if (ImGui::BeginTabBar("MyTabBar")) {
        if (prefs::beginTabItem("General")) {
            drawGeneralWindow();
            ImGui::EndTabItem();
        }
        if (prefs::beginTabItem("Aircraft")) {
            drawAircraftWindow();
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
}

std::string PreferencesWindow::typeName(const Requirement& requirement) {
    if (requirement.type >= 0 && requirement.type <= 2) return REQ_TYPE_NAMES[requirement.type];
    // The first call for a given unknown type defers to the requirement's getCurrentTypeName;
    // later calls return "TYPE ERROR" without calling it. With type 5, the first frame calls it
    // and every later frame returns the fixed text.
    if (reportedTypeErrors.insert({requirement.type, false}).second) return requirement.getCurrentTypeName();
    return "TYPE ERROR";
}

ImVec4 PreferencesWindow::typeColor(const Requirement& requirement) {
    if (requirement.type >= 0 && requirement.type <= 2) return requirementTypeColor(requirement.type);
    // Tracked apart from the name through the pair's bool, so the colour also defers once and is
    // plain red afterwards.
    if (reportedTypeErrors.insert({requirement.type, true}).second) return requirement.getCurrentTypeColor();
    return ImVec4(1.0f, 0.0f, 0.0f, 1.0f);
}
