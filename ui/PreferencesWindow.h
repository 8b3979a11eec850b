// The settings window: the "General" tab edits a copy of the general
// settings, the "Aircraft" tab a copy of the current aircraft's profile (its
// check heights and requirement list), and the requirement editor replaces
// both tabs while it is open. Nothing reaches the live objects and their files
// before "Apply + Save". Simulator thread only.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/GeneralConfig.h"
#include "imgui.h"
#include "rules/AircraftConfig.h"
#include "ui/CheckHeightHolder.h"
#include "ui/RequirementHolder.h"
#include "ui/XPImgWindow.h"

class PreferencesWindow : public XPImgWindow {
public:
    static PreferencesWindow* Instance();
    explicit PreferencesWindow(WndMode mode);

    // Shows the window (reloading both working copies) or hides it.
    void show(bool visible);
    // Reloads the aircraft profile from its file into the live profile and the
    // working copy, under the profile lock (the caller must not hold it), and
    // resets the requirement selection.
    void updateACContent();
    // Reloads the general settings from their file into the live settings and
    // the working copy.
    void updateGCContent();
    // Ends the working copy's download, queued or taken over (the plug-in's
    // disable ends every profile's download; this window lives on).
    void endDownload();
    // Selects the first entry of the requirement list on its next drawing.
    void rescanRequirementList();
    void buildInterface() override;

    // The selected entry's group and requirement, resolved from the selection
    // indexes against the current working copy; null when there is none.
    RequirementGroup* selectedGroup();
    Requirement* selectedRequirement();

    // What the window edits, read only (the tests look at it).
    const AircraftConfig& getAircraftCopy() const { return aircraftCopy; }
    const GeneralConfig& getGeneralCopy() const { return generalCopy; }
    const RequirementHolder& getRequirementEdit() const { return requirementEdit; }
    const CheckHeightHolder& getCheckHeightEdit() const { return checkHeightEdit; }
    int getActiveView() const { return activeView; }
    int getSelectedIndex() const { return selectedIndex; }
    int getCheckHeightIndex() const { return checkHeightIndex; }
    const std::string& getDialogText() const { return dialogText; }

private:
    RequirementHolder requirementEdit;
    CheckHeightHolder checkHeightEdit;
    int activeView = 0;  // 0 the tabs, 1 the requirement editor
    int selectedIndex = 0;
    int previousSelectedIndex = -1;
    int memberGroupIndex = -1;
    int memberIndex = -1;
    int checkHeightIndex = 0;
    int autoShowChoice = 0;  // 0 never, 1 short report, 2 detailed report
    bool onlineModeEdit = false;
    std::string vaRepositoryEdit;
    AircraftConfig aircraftCopy;
    GeneralConfig generalCopy;
    std::string dialogText;
    int groupChoice = 0;

    // General tab (PreferencesGeneralPage.cpp).
    void drawGeneralWindow();
    void drawUpdateNotice();
    void drawReportChoice();
    void drawHideTimeSlider();
    void drawVirtualAirline();
    void drawVirtualAirlineDetails();
    void drawOnlineStateIcon();
    bool generalPageChanged() const;
    void applyGeneralSettings();
    void resetWindowPositions();

    // Aircraft tab (PreferencesAircraftPage.cpp, PreferencesCheckHeights.cpp).
    void drawAircraftWindow();
    void drawProfileSourceLines();
    void drawDownloadedProfileLine(const char* source);
    void drawOfficialSourceLine();
    void drawAirlineSourceLine();
    void drawCheckHeights();
    void drawCheckHeightDialogs();
    void drawAircraftBottomBar();
    void applyAircraftProfile();

    // Requirement list and editor (PreferencesRequirementList.cpp,
    // PreferencesRequirementDialogs.cpp, PreferencesRequirementEditor.cpp).
    void drawRequirementsSection();
    void drawRequirementList();
    void resolveTopLevelSelection();
    void drawSelectionPane();
    void drawSelectedRequirementDetails(const Requirement& requirement);
    void drawAddToGroupDialog();
    void drawGroupNameDialog();
    void removeSelectedFromGroup();
    std::optional<Requirement> drawRequirementWindow(RequirementHolder& form);
    void drawMarkerChoice(const char* comboId, const char* const* markers, std::string& marker,
                          const char* editId, const char* dialog);
    void drawCustomConditionDialogs(RequirementHolder& form);
    void applyRequirementEdit(const Requirement& edited);
    void openRequirementEditor();

    // A type's name and colour; an unknown type is logged once, not every frame.
    std::string typeName(const Requirement& requirement);
    ImVec4 typeColor(const Requirement& requirement);

    // What the requirement editor was opened on: the aircraft, the working
    // copy's requirement list as it was then and the requirement's place in
    // it. An edit is applied only while the copy still holds that list for
    // that aircraft (the window may have been closed and opened meanwhile).
    struct EditOrigin {
        std::string icao;
        std::string author;
        shiftVector<RequirementGroup> groups;
        std::size_t group = 0;
        std::size_t member = 0;
    };
    std::optional<EditOrigin> editOrigin;
    // Unknown requirement types already logged, by type and (true) colour or name.
    std::set<std::pair<int, bool>> reportedTypeErrors;
    // The last "Apply + Save" could not write its file: the copy keeps the
    // pilot's edits and the page says so.
    bool generalSaveFailed = false;
    // The orange line under the aircraft page's buttons: a save that failed
    // (the copy keeps the pilot's edits) or a requirement edit that was not
    // applied.
    enum class AircraftNotice { None, SaveFailed, EditDropped };
    AircraftNotice aircraftNotice = AircraftNotice::None;
};
