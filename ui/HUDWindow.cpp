/*
 * Draws the approach monitor's head-up window. Each frame shows either the monitor's message lines
 * or a caption, grows the window to fit the content and the open menu, and outlines the window in
 * the flash colour. flash may run on another thread, so the colour sits behind flashLock and is
 * read only through getFlashColour. show and hide track whether the pilot opened the window.
 * Closing it through the right-click menu sets closedByUser only for a window the monitor opened.
 */
#include "ui/HUDWindow.h"

#include <climits>

#include "analysis/ApproachMonitor.h"
#include "core/GeneralConfig.h"
#include "ui/CentredLine.h"
#include "ui/Colours.h"
#include "ui/PositionMenu.h"
#include "ui/WindowInstances.h"

namespace {
// The frame's distance from the window's edges.
constexpr float kFrameInset = 5.0f;
}  // namespace

HUDWindow* HUDWindow::Instance() { return WindowInstance<HUDWindow>::get(WndMode::Centered); }

// The drag area covers the whole window, so the window moves when dragged from any point.
HUDWindow::HUDWindow(WndMode mode) : XPImgWindow(mode, 2, 3, WndRect{0, 445, 600, 0}) {
    SetWindowTitle("Glideward: HUD");
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colour::background);
    SetWindowDragArea(0, 0, INT_MAX, INT_MAX);
}

void HUDWindow::show(bool byHand) {
    // An already visible window keeps its place and its openedByHand, so an automatic show cannot
    // turn a hand-opened window into an automatic one.
    if (GetVisible()) return;
    SetVisible(true);
    openedByHand = byHand;
    // Centred, 50 below the top of the screen.
    placeSavedOrDefault(GeneralConfig::Instance()->approachMonitorPos, [](const ScreenBounds& s) {
        // The default is 260 wide and centred on the screen: with a centre of 960, c is 1090 and
        // the window spans 830 to 1090. autoAdjustWindowHeight then sets the height.
        const int c = screenCentre(s) + 130;
        return WndRect{c - 260, s.top - 50, c, s.top - 60};
    });
}

void HUDWindow::hide() {
    SetVisible(false);
    openedByHand = false;
}

void HUDWindow::flash(ImVec4 colour) {
    std::lock_guard<std::mutex> guard(flashLock);
    flashColour = colour;
}

ImVec4 HUDWindow::getFlashColour() const {
    std::lock_guard<std::mutex> guard(flashLock);
    return flashColour;
}

void HUDWindow::buildInterface() {
    float menuBottom = 0;
    showMenu(menuBottom);

    ApproachMonitor* monitor = ApproachMonitor::Instance();
    const std::vector<ApproachMonitorMessage> lines = monitor->getMonitorMessages();
    if (monitor->showHud && !lines.empty()) {
        for (const ApproachMonitorMessage& line : lines) centredLine(line.text.c_str(), kLineScale, line.color);
    } else {
        centredLine("Glideward - Approach monitor", kCaptionScale, colour::grey);
    }

    // At least as tall as the open menu: the menu lives inside the window, and
    // buttons beyond its edge could not be reached.
    if (ImGui::GetCursorPosY() < menuBottom) ImGui::SetCursorPosY(menuBottom);
    autoAdjustWindowHeight();
    checkFlash();
}

void HUDWindow::showMenu(float& menuBottom) {
    // The reopen action captures this copy because hide clears openedByHand, and reopening must
    // restore the mode the window had.
    const bool byHand = openedByHand;
    const PositionMenuTarget target{*this, GeneralConfig::Instance()->approachMonitorPos, [this] { hide(); },
                                    [this, byHand] { show(byHand); }};
    if (positionMenu({"CLOSE approach monitor", "Cancel"}, target, menuBottom) == PositionMenuChoice::Close &&
        !byHand)
        closedByUser = true;
}

void HUDWindow::checkFlash() {
    if (ApproachMonitor::Instance()->showHud) drawRectAroundWindow(getFlashColour());
}

void HUDWindow::drawRectAroundWindow(ImVec4 colour) {
    if (!GetVisible()) return;
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(origin.x + kFrameInset, origin.y + kFrameInset),
                                        ImVec2(origin.x + size.x - kFrameInset, origin.y + size.y - kFrameInset),
                                        ImGui::ColorConvertFloat4ToU32(colour), 0.0f, 0, 1.0f);
}
