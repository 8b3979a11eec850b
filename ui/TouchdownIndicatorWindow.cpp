/*
 * Shows the touchdown records as centred lines under a grey caption, each giving the lowest rate
 * of descent and the highest G load of one contact. buildInterface draws the right-click position
 * menu first and then keeps the window at least as tall as that menu. show() and hide() switch
 * visibility and track whether the pilot opened the window. The menu's callbacks call back into
 * them.
 */
#include "ui/TouchdownIndicatorWindow.h"

#include <climits>
#include <cstdio>

#include "analysis/TouchdownIndicator.h"
#include "core/GeneralConfig.h"
#include "ui/CentredLine.h"
#include "ui/Colours.h"
#include "ui/PositionMenu.h"
#include "ui/WindowInstances.h"

TouchdownIndicatorWindow* TouchdownIndicatorWindow::Instance() {
    return WindowInstance<TouchdownIndicatorWindow>::get(WndMode::Centered);
}

TouchdownIndicatorWindow::TouchdownIndicatorWindow(WndMode mode)
    : XPImgWindow(mode, 2, 3, WndRect{0, 445, 600, 0}) {
    SetWindowTitle("Glideward: HUD");
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colour::background);
    // The drag area covers the whole window, so it can be moved from any point in it.
    SetWindowDragArea(0, 0, INT_MAX, INT_MAX);
}

void TouchdownIndicatorWindow::show(bool byHand) {
    SetVisible(true);
    openedByHand = byHand;
    // Centred, 100 below the top of the screen.
    placeSavedOrDefault(GeneralConfig::Instance()->touchdownIndicatorPos, [](const ScreenBounds& s) {
        // With a screen centre of 960, c is 1085, giving left 835 and right 1085: 250 wide,
        // centred on 960.
        const int c = screenCentre(s) + 125;
        return WndRect{c - 250, s.top - 100, c, s.top - 110};
    });
}

void TouchdownIndicatorWindow::hide() {
    SetVisible(false);
    openedByHand = false;
}

std::vector<std::string> TouchdownIndicatorWindow::touchdownLines(const std::deque<TDI_Touchdown>& touchdowns) {
    std::vector<std::string> lines;
    for (const TDI_Touchdown& touchdown : touchdowns) {
        char line[64];
        // A minimum of -352.4 fpm and a maximum of 1.4513 G give "-352 fpm / +1.45 G". Longer text
        // is cut at 63 characters.
        std::snprintf(line, sizeof line, "%.0f fpm / %+.2f G", touchdown.minFpm, touchdown.maxG);
        lines.emplace_back(line);
    }
    return lines;
}

void TouchdownIndicatorWindow::buildInterface() {
    float menuBottom = 0;
    // The menu is drawn first so that menuBottom is known before the height is fitted below.
    showMenu(menuBottom);

    centredLine("Glideward - Touchdown indicator", kCaptionScale, colour::grey);
    const ImVec4 text = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    for (const std::string& line : touchdownLines(TouchdownIndicator::Instance()->getTouchdowns()))
        centredLine(line.c_str(), kLineScale, text);

    // At least as tall as the open menu: the menu lives inside the window, and
    // buttons beyond its edge could not be reached.
    if (ImGui::GetCursorPosY() < menuBottom) ImGui::SetCursorPosY(menuBottom);
    autoAdjustWindowHeight();
}

void TouchdownIndicatorWindow::showMenu(float& menuBottom) {
    // The copy keeps the flag as it is in this frame, even if hide() clears the member before the
    // show callback runs.
    const bool byHand = openedByHand;
    const PositionMenuTarget target{*this, GeneralConfig::Instance()->touchdownIndicatorPos, [this] { hide(); },
                                    [this, byHand] { show(byHand); }};
    positionMenu({"CLOSE touchdown indicator", "CANCEL"}, target, menuBottom);
}
