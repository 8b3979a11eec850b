#include "ui/PositionMenu.h"

#include "core/GeneralConfig.h"
#include "imgui.h"

PositionMenuChoice positionMenu(const PositionMenuLabels& labels, bool inVR, bool positionSaved, float& menuBottom) {
    if (!ImGui::BeginPopupContextWindow()) return PositionMenuChoice::None;
    PositionMenuChoice choice = PositionMenuChoice::None;
    if (ImGui::Button(labels.close)) choice = PositionMenuChoice::Close;
    if (!inVR && ImGui::Button("SAVE position")) choice = PositionMenuChoice::Save;
    if (!inVR && positionSaved && ImGui::Button("RESET position")) choice = PositionMenuChoice::Reset;
    if (ImGui::Button(labels.cancel)) choice = PositionMenuChoice::Cancel;
    menuBottom = ImGui::GetCursorPosY();
    if (choice != PositionMenuChoice::None) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return choice;
}

void savePosition(std::optional<WndRect>& saved, const WndRect& current) {
    saved = current;
    GeneralConfig::Instance()->save();
}

void clearPosition(std::optional<WndRect>& saved) {
    saved.reset();
    GeneralConfig::Instance()->save();
}
