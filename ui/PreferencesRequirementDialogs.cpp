// The dialogs of the requirement list: collecting a single requirement into a
// group and renaming a group.
#include <string>
#include <vector>

#include "core/Log.h"
#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"

using namespace prefs;

namespace {

// A group name the pilot may confirm: "requirement" is refused by the group.
bool validGroupName(const std::string& name) { return !name.empty() && name != "requirement"; }

}  // namespace

void PreferencesWindow::drawAddToGroupDialog() {
    centreNextDialog();
    if (!ImGui::BeginPopupModal("Add to group", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    auto& groups = aircraftCopy.requirementGroups;
    // Only groups with a name are offered as targets. Radio value k stands for named[k], and the
    // value one past them stands for "New Group".
    std::vector<std::size_t> named;
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (!groups[g].getGroupName().empty()) named.push_back(g);
    const int newGroup = static_cast<int>(named.size());

    ImGui::TextUnformatted("Select an existing group or create a new one");
    ImGui::NewLine();
    for (std::size_t k = 0; k < named.size(); ++k) {
        ImGui::PushID(static_cast<int>(k));
        radioButton((groups[named[k]].getGroupName() + "##existing").c_str(), &groupChoice,
                           static_cast<int>(k));
        ImGui::PopID();
    }
    radioButton("New Group:", &groupChoice, newGroup);
    ImGui::SameLine();
    // Typing a name selects "New Group" by itself.
    if (inputText("##newGroupName", dialogText, kLongField)) groupChoice = newGroup;
    ImGui::Separator();

    // The name is checked only when a new group is chosen; joining an existing group needs no
    // name.
    const bool valid = groupChoice != newGroup || validGroupName(dialogText);
    if (!valid) {
        ImGui::TextUnformatted("Invalid name");
    } else if (button("OK##newGroup", ImVec2(120, 0))) {
        RequirementGroup* single = selectedGroup();
        const Requirement* requirement = selectedRequirement();
        // A new group is made by naming the selected single group in place. Its requirement stays
        // where it is.
        if (single && requirement && groupChoice == newGroup) {
            single->setGroupName(dialogText);
        } else if (single && requirement && groupChoice >= 0 && groupChoice < newGroup) {
            // The requirement is copied into the target before the selected group is erased.
            // Erasing first would shift the indices that named and target refer to.
            RequirementGroup& target = groups[named[static_cast<std::size_t>(groupChoice)]];
            target.requirements.push_back(*requirement);
            Log(DEBUG, "Added member %s to group %s", requirement->getName().c_str(),
                target.getGroupName().c_str());
            groups.erase(groups.begin() + selectedIndex);
        }
        // The list is rebuilt after any OK, including when nothing was selected and nothing
        // changed.
        rescanRequirementList();
        ImGui::CloseCurrentPopup();
    }
    ImGui::SetItemDefaultFocus();
    ImGui::SameLine();
    if (button("Cancel##newGroup", ImVec2(120, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void PreferencesWindow::drawGroupNameDialog() {
    centreNextDialog();
    if (!ImGui::BeginPopupModal("Change requirement group name", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    inputText("##groupName", dialogText, kLongField);
    ImGui::Separator();
    if (!validGroupName(dialogText)) {
        ImGui::TextUnformatted("Invalid name");
    } else if (button("OK##groupName", ImVec2(120, 0))) {
        // If no group is selected any more, the name is dropped and the dialog still closes.
        if (RequirementGroup* group = selectedGroup()) group->setGroupName(dialogText);
        rescanRequirementList();
        ImGui::CloseCurrentPopup();
    }
    ImGui::SetItemDefaultFocus();
    ImGui::SameLine();
    if (button("Cancel##groupName", ImVec2(120, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}
