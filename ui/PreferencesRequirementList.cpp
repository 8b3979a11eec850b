// The requirement list of the "Aircraft" tab and the pane of the selected
// entry. The selection is kept as indexes into the working copy and resolved
// wherever it is used, so no reference outlives a change of the list.
#include <string>

#include "core/GeneralConfig.h"
#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"

using namespace prefs;

// Splits the tab into the list on the left half and a bordered pane on the right; the pane draws
// its contents only while the list has entries.
void PreferencesWindow::drawRequirementsSection() {
    ImGui::BeginChild("ChildL", ImVec2(ImGui::GetContentRegionAvail().x * 0.5f, 0), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    drawRequirementList();
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 5.0f);
    ImGui::BeginChild("ChildR", ImVec2(0, 0), true);
    if (!aircraftCopy.requirementGroups.empty()) drawSelectionPane();
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

// A named group is drawn as a radio button bound to selectedIndex, with its members indented below
// it. An unnamed group is drawn as a radio button for its front requirement, and an empty unnamed
// group is not drawn at all.
void PreferencesWindow::drawRequirementList() {
    auto& groups = aircraftCopy.requirementGroups;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const int i = static_cast<int>(g);
        RequirementGroup& group = groups[g];
        // The group's index scopes the ids, so equal names in different groups still give distinct
        // controls.
        ImGui::PushID(i);
        if (!group.getGroupName().empty()) {
            radioButton((group.getGroupName() + "##group").c_str(), &selectedIndex, i);
            for (std::size_t m = 0; m < group.requirements.size(); ++m) {
                const int n = static_cast<int>(m);
                const Requirement& member = group.requirements[m];
                ImGui::PushID(n);
                ImGui::TextUnformatted("  ");
                ImGui::SameLine(0, 0);
                const bool active = memberGroupIndex == i && memberIndex == n;
                // Clicking the member already selected changes nothing. Another member takes over
                // the selection and sets both top-level indexes to -1, so resolveTopLevelSelection
                // sees no change and keeps it.
                if (radioButton((member.getName() + "##member").c_str(), active) && !active) {
                    memberGroupIndex = i;
                    memberIndex = n;
                    selectedIndex = previousSelectedIndex = -1;
                }
                ImGui::SameLine();
                ImGui::TextColored(typeColor(member), "|");
                ImGui::PopID();
            }
        } else if (!group.requirements.empty()) {
            const Requirement& single = group.requirements.front();
            radioButton((single.getName() + "##single").c_str(), &selectedIndex, i);
            ImGui::SameLine();
            ImGui::TextColored(typeColor(single), "|");
        }
        ImGui::PopID();
        // Runs after each group, so a click on a group or single row, which changes selectedIndex,
        // drops any member selection. For example, selectedIndex going from -1 to 1 sets
        // previousSelectedIndex to 1 and both member indexes to -1.
        resolveTopLevelSelection();
    }
    ImGui::NewLine();
    if (button("Add requirement")) {
        // The new entry is a group made from a default requirement and appended at the end; the
        // selection then returns to the first entry.
        groups.emplace_back(Requirement());
        rescanRequirementList();
    }
}

void PreferencesWindow::resolveTopLevelSelection() {
    if (selectedIndex == previousSelectedIndex) return;
    previousSelectedIndex = selectedIndex;
    memberGroupIndex = memberIndex = -1;
}

// Sorts the selection into three cases: a member of a named group, a named group's header, or an
// unnamed single entry. The last two count as top-level. The pane offers only the buttons each
// case allows.
void PreferencesWindow::drawSelectionPane() {
    auto& groups = aircraftCopy.requirementGroups;
    RequirementGroup* group = selectedGroup();
    const bool memberSelected = memberGroupIndex >= 0 && group;
    const bool topLevelSelected = !memberSelected && group;
    const bool singleSelected = topLevelSelected && group->getGroupName().empty();

    if (selectedRequirement()) {
        if (button("Edit###requirement")) openRequirementEditor();
        ImGui::SameLine();
    }
    if (group) {
        const bool up = button("\uf062##requirementUp");
        ImGui::SameLine();
        const bool down = button("\uf063##requirementDown");
        const int offset = down ? 1 : up ? -1 : 0;
        if (offset != 0 && topLevelSelected) {
            // The selection follows the entry to the index shift returns. previousSelectedIndex
            // follows too, so resolveTopLevelSelection does not take the move for a new pick.
            selectedIndex = previousSelectedIndex = groups.shift(selectedIndex, offset);
        } else if (offset != 0) {
            memberIndex = group->requirements.shift(memberIndex, offset);
        }
        // Resolved again from the updated indexes, because the move may have put another entry
        // where the old pointer points.
        group = selectedGroup();
    }
    if (topLevelSelected) {
        ImGui::SameLine();
        if (button("Delete##gh")) {
            // Returns at once so nothing below uses the erased group; rescanRequirementList
            // selects the first entry.
            groups.erase(groups.begin() + selectedIndex);
            rescanRequirementList();
            return;
        }
    }
    // A member is deleted only while the group has another, so this button never empties a named
    // group.
    if (memberSelected && group->requirements.size() > 1) {
        ImGui::SameLine();
        if (button("Delete##ngh")) {
            group->requirements.erase(memberIndex);
            rescanRequirementList();
            return;
        }
    }
    if (singleSelected && button("Add to group")) {
        dialogText = "new group";
        ImGui::OpenPopup("Add to group");
    }
    drawAddToGroupDialog();
    if (memberSelected && button("Remove from group")) {
        removeSelectedFromGroup();
        return;
    }
    if (topLevelSelected && !singleSelected) {
        if (button("Change group name")) {
            dialogText = group->getGroupName();
            ImGui::OpenPopup("Change requirement group name");
        }
        if (GeneralConfig::Instance()->devMode) {
            ImGui::Separator();
            ImGui::Text("Live capable = %d", group->isLiveCapable() ? 1 : 0);
        }
    }
    drawGroupNameDialog();
    ImGui::Separator();
    if (const Requirement* requirement = selectedRequirement()) drawSelectedRequirementDetails(*requirement);
}

void PreferencesWindow::drawSelectedRequirementDetails(const Requirement& requirement) {
    static const char* const kTypeHelp[] = {
        ("Only shows a information/status message, \nlike autopilot usage during approach.\n\nThis WILL NOT "
         "trigger the approach UNSTSABLE"),
        "A CAUTION requirement WILL NOT trigger the approach UNSTSABLE",
        "A WARNING requirement WILL trigger the approach UNSTSABLE"};
    ImGui::TextUnformatted("Type: ");
    ImGui::SameLine();
    ImGui::TextColored(typeColor(requirement), "%s", typeName(requirement).c_str());
    // kTypeHelp has one text per type 0 to 2; other values get no help marker.
    if (requirement.type >= 0 && requirement.type <= 2) HelpMarker(kTypeHelp[requirement.type]);
    ImGui::TextWrapped("Description:\n%s",
                       requirement.description.empty() ? "No description available" : requirement.description.c_str());
    if (!GeneralConfig::Instance()->devMode) return;
    ImGui::Separator();
    ImGui::Text("Live capable = %d", requirement.isLiveCapable() ? 1 : 0);
    ImGui::Text("Primary = %d", requirement.primaryCondition.isLiveCapable() ? 1 : 0);
    ImGui::Text("PrimaryBegin = %d", requirement.beginConditionMarker.isLiveCapable() ? 1 : 0);
    ImGui::Text("PrimaryEnd = %d", requirement.endConditionMarker.isLiveCapable() ? 1 : 0);
    ImGui::Text("Secondary = %d", requirement.secondaryCondition.isLiveCapable() ? 1 : 0);
    ImGui::Text("SecondaryAt = %d", requirement.secondaryConditionMarker.isLiveCapable() ? 1 : 0);
}

// A group with a single member only loses its name, which the list then draws as a single entry.
// Otherwise the member is copied into a new group built from it, erased from its group, and the
// copy is appended at the end of the list.
void PreferencesWindow::removeSelectedFromGroup() {
    auto& groups = aircraftCopy.requirementGroups;
    RequirementGroup* group = selectedGroup();
    const Requirement* member = selectedRequirement();
    if (!group || !member) return;
    if (group->requirements.size() == 1) {
        group->setGroupName("");
    } else {
        // The copy is made before the erase because `member` points into the list that the erase
        // changes.
        RequirementGroup single(*member);
        group->requirements.erase(memberIndex);
        // The group is no longer needed: the append may move the list.
        groups.push_back(std::move(single));
    }
    rescanRequirementList();
}
