/*
 * Splits the position menu into building the popup and acting on the pressed button. buildMenu
 * draws the buttons inside ImGui's context popup of the current window and reports which one was
 * pressed. positionMenu turns that choice into changes on the target window and on the general
 * settings. Both must run inside the window's own frame, because the popup belongs to the current
 * ImGui window.
 */
#include "ui/PositionMenu.h"

#include "core/GeneralConfig.h"
#include "imgui.h"
#include "ui/XPImgWindow.h"

namespace {

// Returns None while the popup is closed, and then leaves menuBottom untouched. The buttons are
// checked in order and each press overwrites choice, so the last pressed button checked in a frame
// wins.
PositionMenuChoice buildMenu(const PositionMenuLabels& labels, bool inVR, bool positionSaved, float& menuBottom) {
    if (!ImGui::BeginPopupContextWindow()) return PositionMenuChoice::None;
    PositionMenuChoice choice = PositionMenuChoice::None;
    if (ImGui::Button(labels.close)) choice = PositionMenuChoice::Close;
    if (!inVR && ImGui::Button("SAVE position")) choice = PositionMenuChoice::Save;
    if (!inVR && positionSaved && ImGui::Button("RESET position")) choice = PositionMenuChoice::Reset;
    if (ImGui::Button(labels.cancel)) choice = PositionMenuChoice::Cancel;
    // Read after the last button, so it is the height the menu's content reaches inside the
    // window.
    menuBottom = ImGui::GetCursorPosY();
    // Closing before EndPopup ends the popup on the same frame as the press.
    if (choice != PositionMenuChoice::None) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return choice;
}

}  // namespace

PositionMenuChoice positionMenu(const PositionMenuLabels& labels, const PositionMenuTarget& target, float& menuBottom) {
    const PositionMenuChoice choice =
        buildMenu(labels, target.window.GetMode() == WndMode::InVR, target.saved.has_value(), menuBottom);
    switch (choice) {
    case PositionMenuChoice::Close:
        target.hide();
        break;
    case PositionMenuChoice::Save:
        // Stored through the reference into the general settings' optional, so the save that
        // follows writes it to the file.
        target.saved = target.window.GetCurrentWindowGeometry();
        GeneralConfig::Instance()->save();
        break;
    case PositionMenuChoice::Reset:
        target.saved.reset();
        GeneralConfig::Instance()->save();
        // Hiding and showing again, with no rectangle saved, puts the window back at its default
        // place.
        target.hide();
        target.showAgain();
        break;
    case PositionMenuChoice::None:
    case PositionMenuChoice::Cancel:
        break;
    }
    return choice;
}
