// The check heights of the "Aircraft" tab: the list, the selected entry's
// moves and description, and the dialogs that edit or delete it.
#include <cfloat>
#include <string>

#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"

using namespace prefs;

void PreferencesWindow::drawCheckHeights() {
    auto& heights = aircraftCopy.checkHeights;
    // The left half lists the entries, 130 pixels high, and scrolls sideways for long names.
    ImGui::BeginChild("CheckHeightsChildL", ImVec2(ImGui::GetContentRegionAvail().x * 0.5f, 130), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // The "##" index suffix keeps the widget IDs distinct when two entries share a name and a
        // height.
        const std::string label = heights[i].getName() + " (" + std::to_string(heights[i].getHeight()) + " ft)##" +
                                  std::to_string(i);
        radioButton(label.c_str(), &checkHeightIndex, static_cast<int>(i));
    }
    ImGui::NewLine();
    // A new default entry is appended but not selected; the selection stays where it was.
    if (button("Add check height...")) heights.push_back(CheckHeight());
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 5.0f);
    ImGui::BeginChild("CheckHeightsChildR", ImVec2(0, 130), true);
    // An index of -1, or one left past the end after the list shrank, counts as no selection.
    const bool selected = checkHeightIndex >= 0 && checkHeightIndex < static_cast<int>(heights.size());
    // The button is always drawn; a press is ignored without a selection. The entry is copied into
    // checkHeightEdit, so the dialog edits the holder and not the list until APPLY.
    if (button("Edit###CheckHeight1") && selected) {
        checkHeightEdit = CheckHeightHolder::from_checkHeight(heights[static_cast<std::size_t>(checkHeightIndex)]);
        ImGui::OpenPopup("Custom check height");
    }
    // The dialogs are drawn here so that BeginPopupModal runs in the same ID scope as the
    // OpenPopup calls in this child.
    drawCheckHeightDialogs();
    if (!selected) {
        ImGui::TextWrapped(
            "Description:\nThis check height will be used if no other check height condition is met shortly "
            "before touchdowns.");
    } else {
        ImGui::SameLine();
        const bool up = button("\uf062##checkHeightUp");
        ImGui::SameLine();
        const bool down = button("\uf063##checkHeightDown");
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 90);
        if (button("DELETE")) ImGui::OpenPopup("Delete check height?");
        // shift returns the entry's new index, so the selection follows the moved entry.
        if (down)
            checkHeightIndex = heights.shift(checkHeightIndex, 1);
        else if (up)
            checkHeightIndex = heights.shift(checkHeightIndex, -1);
        // A move keeps the index within the list.
        const CheckHeight& current = heights[static_cast<std::size_t>(checkHeightIndex)];
        ImGui::TextUnformatted("Description:");
        ImGui::TextWrapped("%s", current.description.empty() ? "no description available"
                                                             : current.description.c_str());
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

void PreferencesWindow::drawCheckHeightDialogs() {
    auto& heights = aircraftCopy.checkHeights;
    autoAlignModalWindow();
    if (ImGui::BeginPopupModal("Custom check height", nullptr,
                               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize)) {
        inputText("Name", checkHeightEdit.name, kLongField, 200);
        inputInteger("check height (ft)", checkHeightEdit.height, kLongField, 60, ImGuiInputTextFlags_CharsDecimal);
        const std::string heightHelp = "Height above theshold elevation.\nMin: " + std::to_string(200) +
                                       " ft\nMax:" + std::to_string(2000) + " ft";
        HelpMarker(heightHelp.c_str());
        ImGui::TextUnformatted("Activation condition:");
        HelpMarker("Condition which must be met to use this check height");
        inputTextMultiline("##requirement1", checkHeightEdit.condition, kLongField,
                           ImVec2(-FLT_MIN, ImGui::GetTextLineHeight() * 4), ImGuiInputTextFlags_AllowTabInput);
        buttonCheck(checkHeightEdit.condition, checkHeightEdit.checkState);
        ImGui::Separator();
        if (button("APPLY", ImVec2(120, 0))) {
            // The list may have changed under the dialog (a download): only an
            // entry that still exists is replaced.
            if (checkHeightIndex >= 0 && checkHeightIndex < static_cast<int>(heights.size()))
                heights[static_cast<std::size_t>(checkHeightIndex)] = checkHeightEdit.to_checkHeight();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SetItemDefaultFocus();
        ImGui::SameLine();
        if (button("Cancel", ImVec2(120, 0))) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }

    centreNextDialog();
    if (ImGui::BeginPopupModal("Delete check height?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("Are you sure you want to delte this check height?.\n");
        ImGui::Separator();
        if (button("OK", ImVec2(120, 0))) {
            // After a delete the selection goes to the first entry. If the list is now empty,
            // index 0 counts as no selection on the next frame.
            heights.erase(checkHeightIndex);
            checkHeightIndex = 0;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SetItemDefaultFocus();
        ImGui::SameLine();
        if (button("Cancel", ImVec2(120, 0))) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}
