// The requirement editor: a view of its own that edits a form of the selected
// requirement and, on "APPLY", writes it back through the profile's JSON form.
#include <algorithm>
#include <cfloat>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"

using namespace prefs;

namespace {

// The predefined markers of each list; the last entry stands for a custom condition.
const char* const kBeginMarkers[] = {"#CH", "#TD-3000ms", "#TD_FIRST", "#TD_LAST", "#TD+3000ms", "#TAXI", "custom"};
const char* const kEndMarkers[] = {"#INSTANT", "#TD-3000ms", "#TD_FIRST", "#TD_LAST", "#TD+3000ms", "#TAXI", "custom"};
// Counts the predefined markers at the front of each list. Each array holds one entry more,
// "custom", at this index, and drawMarkerChoice reaches it by looping up to and including it.
constexpr int kPredefinedMarkers = 6;

// True when the marker equals none of the predefined entries. So any text typed in a custom dialog
// counts as custom, as does the empty marker the "custom" row sets. "#TAXI" gives false, while
// "#TD-1000ms" gives true because only exact matches count.
bool isCustomMarker(const char* const* markers, const std::string& marker) {
    return std::find(markers, markers + kPredefinedMarkers, marker) == markers + kPredefinedMarkers;
}

// One custom-marker dialog. Its title must equal the `dialog` argument drawMarkerChoice passes to
// OpenPopup. It also holds the hint, the text box id and the OK and Cancel labels with their own
// ## ids. Two pointers to members of the form, one for the check state and one for the marker that
// OK overwrites, let a single loop serve every dialog.
struct CustomConditionDialog {
    const char* title;
    const char* hint;
    const char* textBox;
    int RequirementHolder::*check;
    const char* ok;
    const char* cancel;
    std::string RequirementHolder::*target;
};

// Three dialogs, matched by title to the begin, end and secondary marker choices below. A title
// changed here but not there leaves that EDIT button opening nothing.
const CustomConditionDialog kCustomDialogs[] = {
    {"custom begin condition",
     "From the point this condition is met for the first time,\nthe requierement needs to be fulfilled",
     "##beginConditionCustomTextBox", &RequirementHolder::beginCheck, "OK##custombegin", "Cancel##custombegin",
     &RequirementHolder::beginConditionMarker},
    {"custom end condition",
     "Untill this condition is met for the first time,\nthe requierement needs to be fulfilled.",
     "##endConditionCustomTextBox", &RequirementHolder::endCheck, "OK##customend", "Cancel##customend",
     &RequirementHolder::endConditionMarker},
    {"custom secondary condition marker", "The point where the secondary condition is triggered",
     "##secondaryConditionCustomTextBox", &RequirementHolder::secondaryMarkerCheck, "OK##customsec",
     "Cancel##customsec", &RequirementHolder::secondaryConditionMarker},
};

// The box is stretched to the right edge of the region by the -FLT_MIN width and is the given
// number of text lines high; with 13-pixel lines, 4 lines make 52 pixels.
ImVec2 conditionBox(int lines) { return ImVec2(-FLT_MIN, ImGui::GetTextLineHeight() * static_cast<float>(lines)); }

}  // namespace

// Nothing happens when no requirement resolves, as for a named group's header. The origin copies
// the whole group list so that applyRequirementEdit can later tell whether the working copy still
// holds it.
void PreferencesWindow::openRequirementEditor() {
    const Requirement* requirement = selectedRequirement();
    if (!requirement) return;
    requirementEdit = RequirementHolder::from_requirement(*requirement);
    // A member selection takes precedence, as in selectedGroup. A single entry's requirement is
    // the front of its group, hence member index 0.
    const bool member = memberGroupIndex >= 0;
    editOrigin = EditOrigin{aircraftCopy.getICAO(), aircraftCopy.getAuthor(), aircraftCopy.requirementGroups,
                            static_cast<std::size_t>(member ? memberGroupIndex : selectedIndex),
                            static_cast<std::size_t>(member ? memberIndex : 0)};
    activeView = 1;
}

void PreferencesWindow::applyRequirementEdit(const Requirement& edited) {
    // The copy was reloaded with another list, or for another aircraft, while
    // the editor was open: the edit belongs to a list that is no longer there.
    if (!editOrigin || aircraftCopy.getICAO() != editOrigin->icao || aircraftCopy.getAuthor() != editOrigin->author ||
        aircraftCopy.requirementGroups != editOrigin->groups) {
        Log(DEBUG, "Requirement edit of %s dropped: the aircraft profile changed meanwhile",
            edited.getName().c_str());
        aircraftNotice = AircraftNotice::EditDropped;
        return;
    }
    // The indexes are in range here because the list equals the one they were taken from. The edit
    // is copied in through the requirement's JSON form.
    aircraftCopy.requirementGroups[editOrigin->group].requirements[editOrigin->member].from_json(edited.to_json(),
                                                                                                 false);
    // A successful apply clears only an earlier dropped-edit notice; a failed-save notice stays.
    if (aircraftNotice == AircraftNotice::EditDropped) aircraftNotice = AircraftNotice::None;
}

// Returns the requirement built from the form only on the frame APPLY is pressed. APPLY and
// Discard both set activeView back to 0, so the next frame shows the tabs. Discard leaves the form
// as it is until the next openRequirementEditor overwrites it.
std::optional<Requirement> PreferencesWindow::drawRequirementWindow(RequirementHolder& form) {
    helpIcon("Name: Can be anything you want");
    ImGui::SameLine();
    ImGui::TextUnformatted("Requirement ");
    ImGui::SameLine();
    inputText("##requirementName", form.name, kEditorField, 300);
    ImGui::SameLine();
    // The description is edited in the shared dialogText, loaded as the dialog opens. Only OK
    // copies it back, so Cancel leaves the form unchanged.
    if (button("\uf129 edit description")) {
        dialogText = form.description;
        ImGui::OpenPopup("Description");
    }
    centreNextDialog();
    if (ImGui::BeginPopupModal("Description", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("Here you can explain what's needed to fulfil the requirement");
        // A dialog that sizes itself has no width to fill: the box takes the display's.
        inputTextMultiline("##descriptionBox", dialogText, kEditorField,
                           ImVec2(ImGui::GetIO().DisplaySize.x - 40, ImGui::GetTextLineHeight() * 4));
        ImGui::Separator();
        if (button("OK", ImVec2(120, 0))) {
            form.description = dialogText;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SetItemDefaultFocus();
        ImGui::SameLine();
        if (button("Cancel", ImVec2(120, 0))) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }

    // Leaves 80 pixels of the window's height below the child for the separator and the APPLY and
    // Discard row.
    ImGui::BeginChild("RequirementMainWindow",
                      ImVec2(ImGui::GetContentRegionAvail().x, ImGui::GetWindowHeight() - 80));
    ImGui::NewLine();
    ImGui::TextUnformatted("Type:");
    ImGui::SetNextItemWidth(150);
    combo("###typeCombo", &form.type, REQ_TYPE_NAMES, 3);
    HelpMarker("TODO");

    ImGui::NewLine();
    ImGui::TextUnformatted("Primary condition:");
    HelpMarker("Condition which must be met to fullfil requirement.");
    ImGui::SameLine(0, 100);
    helpIcon(
        "Time in milliseconds the requirement can be out of limits\n\nIf the primary condition is continously "
        "longer than this time, the requirement FAILs\nTime reset once the condition is met again");
    ImGui::SameLine();
    ImGui::TextUnformatted("Tolerance (ms): ");
    ImGui::SameLine();
    // The decimal filter limits typing, and the text is read back through leadingInteger, so a
    // field with no digits sets 0.
    inputInteger("##tolerance", form.tolerance, kEditorField, 100, ImGuiInputTextFlags_CharsDecimal);
    inputTextMultiline("##requirement1", form.primaryCondition, kEditorField, conditionBox(4),
                       ImGuiInputTextFlags_AllowTabInput);
    buttonCheck(form.primaryCondition, form.primaryCheck);
    ImGui::NewLine();

    ImGui::TextUnformatted("from:");
    ImGui::SameLine();
    // The last argument names the kCustomDialogs entry that this choice's EDIT button opens.
    drawMarkerChoice("##currentBeginCombo1", kBeginMarkers, form.beginConditionMarker,
                     "EDIT##PrimaryBeginConditionMarker", "custom begin condition");
    ImGui::SameLine();
    ImGui::TextUnformatted("    till:");
    ImGui::SameLine();
    drawMarkerChoice("##currentEndCombo", kEndMarkers, form.endConditionMarker, "EDIT##PrimaryEndConditionMarker",
                     "custom end condition");

    ImGui::Separator();
    checkbox("Secondary Condition", &form.useSecondaryCondition);
    HelpMarker(
        "Condition to activate the requirement.\nOnly when this condition is met,\n the primary condition is "
        "actually required");
    if (form.useSecondaryCondition) {
        inputTextMultiline("##condition1", form.secondaryCondition, kEditorField, conditionBox(5),
                           ImGuiInputTextFlags_AllowTabInput);
        buttonCheck(form.secondaryCondition, form.secondaryCheck);
        ImGui::NewLine();
        ImGui::TextUnformatted("at:");
        ImGui::SameLine();
        drawMarkerChoice("##currentSecondaryCombo", kBeginMarkers, form.secondaryConditionMarker,
                         "EDIT##SecondaryConditionMarker", "custom secondary condition marker");
    }
    // Drawn before EndChild so the modals are begun in the same ID scope as drawMarkerChoice's
    // OpenPopup calls; a popup's id depends on that scope.
    drawCustomConditionDialogs(form);
    ImGui::EndChild();

    ImGui::Separator();
    if (button("APPLY", ImVec2(150, 0))) {
        activeView = 0;
        return form.to_requirement();
    }
    ImGui::SameLine();
    if (button("Discard", ImVec2(100, 0))) activeView = 0;
    return std::nullopt;
}

void PreferencesWindow::drawMarkerChoice(const char* comboId, const char* const* markers, std::string& marker,
                                         const char* editId, const char* dialog) {
    const bool custom = isCustomMarker(markers, marker);
    ImGui::SetNextItemWidth(150);
    if (beginCombo(comboId, custom ? "custom" : marker.c_str())) {
        // Seven rows: the six predefined markers and, at index kPredefinedMarkers, the custom row,
        // which is current whenever the marker matches no predefined one.
        for (int i = 0; i <= kPredefinedMarkers; ++i) {
            const bool current = i == kPredefinedMarkers ? custom : marker == markers[i];
            // Picking the custom row sets an empty marker, which isCustomMarker counts as custom,
            // so the EDIT button appears in the same frame.
            if (selectable(markers[i], current)) marker = i == kPredefinedMarkers ? "" : markers[i];
            if (current) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    // Checked again rather than reusing `custom`, because a pick in the combo may have just
    // changed the marker.
    if (!isCustomMarker(markers, marker)) return;
    ImGui::SameLine();
    if (button(editId)) {
        dialogText = marker;
        ImGui::OpenPopup(dialog);
    }
}

void PreferencesWindow::drawCustomConditionDialogs(RequirementHolder& form) {
    for (const CustomConditionDialog& dialog : kCustomDialogs) {
        // The placement is set before each dialog because it applies only to the next window
        // begun.
        autoAlignModalWindow();
        if (!ImGui::BeginPopupModal(dialog.title, nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize))
            continue;
        ImGui::TextUnformatted(dialog.hint);
        inputTextMultiline(dialog.textBox, dialogText, kEditorField, conditionBox(4));
        // The check result goes into this marker's check field through the member pointer, whether
        // or not OK follows.
        buttonCheck(dialogText, form.*dialog.check);
        ImGui::Separator();
        if (button(dialog.ok, ImVec2(120, 0))) {
            form.*dialog.target = dialogText;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SetItemDefaultFocus();
        ImGui::SameLine();
        if (button(dialog.cancel, ImVec2(120, 0))) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}
