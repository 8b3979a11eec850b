/*
 * Shows the start-up banner. Each frame, buildInterface places the window at the screen's top
 * (outside VR) and draws the title with an optional countdown close button, then a version or
 * update line, then either a two-item "LOADING" marquee or "READY", and finally fits the height.
 * show() sets the hide time, and the first frame at or after it hides the window. The marquee
 * positions are static members that every drawn frame moves on, so they carry over between
 * showings.
 */
#include "ui/SplashWindow.h"

#include <chrono>
#include <string>

#include "XPLMDisplay.h"
#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "core/OpenLink.h"
#include "core/Version.h"
#include "online/OnlineInfo.h"
#include "ui/Colours.h"
#include "ui/SharedIcons.h"
#include "ui/WidgetHelpers.h"
#include "ui/WindowInstances.h"

namespace {

const ImVec4 kReadyGreen(0.3f, 1.0f, 0.3f, 1.0f);

const char* const kLoadingIcon = "\uf0fb";

constexpr int kWidth = 300;
constexpr int kBelowScreenTop = 50;
// Each frame an item moves 2 to the right. Once past the right edge it starts again at -70, left
// of the window, so it slides back in.
constexpr int kMarqueeStep = 2;
constexpr int kMarqueeRestart = -70;

// The current UTC time in whole seconds.
gw::UtcTime nowInSeconds() { return std::chrono::floor<std::chrono::seconds>(gw::utcNow()); }

void centredText(const char* text) {
    // Half the window width minus half the text width. For example, a width of 300 and a text of
    // 80 give x = 110.
    ImGui::SetCursorPosX(ImGui::GetWindowWidth() * 0.5f - ImGui::CalcTextSize(text).x * 0.5f);
    ImGui::TextUnformatted(text);
}

// One marquee item at `position`, which then moves on.
void marqueeItem(int& position) {
    ImGui::SetCursorPosX(static_cast<float>(position));
    position += kMarqueeStep;
    // The item is drawn at the position from before the step. With a window 300 wide, a position
    // of 310 steps to 312, which is past 310, so the next frame draws it at -70.
    if (position > static_cast<int>(ImGui::GetWindowWidth()) + 10) position = kMarqueeRestart;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("LOADING");
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 3, min.y - 1), ImVec2(max.x + 3, max.y + 1),
                                        ImGui::GetColorU32(colour::white), 0.0f, 0, 1.0f);
    ImGui::SameLine();
    ImGui::TextColored(colour::white, "%s", kLoadingIcon);
    // Keeps the next item on the same line; drawMarquee ends the line with NewLine.
    ImGui::SameLine();
}

}  // namespace

int SplashWindow::lastPos = 0;
int SplashWindow::lastPos2 = 200;

SplashWindow* SplashWindow::Instance() { return WindowInstance<SplashWindow>::get(WndMode::CenteredOrVR); }

SplashWindow::SplashWindow(WndMode mode) : XPImgWindow(mode, WndStyle::Overlay, WndRect{0, 445, 600, 0}) {
    Log(DEBUG, "Show splash window (no time)");
    SetWindowTitle("Glidewrd: SPLASH");
    // The splash's own background, pushed once on its interface.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colour::background);
}

void SplashWindow::show(int seconds, bool countdown) {
    countdown_ = countdown;
    // An unknown update state (no value) counts as no update.
    if (seconds < 10 && OnlineInfo::Instance()->updateAvailable().value_or(false)) seconds = 30;
    // When the setting is off, the method returns before the hide time and visibility are set, but
    // countdown_ has already been stored.
    if (!GeneralConfig::Instance()->showSplashScreen) {
        Log(DEBUG, "Splash screen disabled");
        return;
    }
    Log(DEBUG, "Show splash window (%d)", seconds);
    // Whole seconds keep the countdown label whole. Shown at 12:00:00.7 for 10 seconds, the window
    // hides at 12:00:10.
    hideTime_ = nowInSeconds() + std::chrono::seconds(seconds);
    SetVisible(true);
}

void SplashWindow::buildInterface() {
    const gw::UtcTime now = nowInSeconds();
    // The rest of this frame is still drawn.
    if (hideTime_ != gw::UtcTime{} && hideTime_ <= now) SetVisible(false);
    placeAtTopOfScreen();

    ImGui::SetWindowFontScale(1.5f);
    centredText("Glideward");
    // The button shares the title's line at its own 0.8 scale; the next line resets the scale for
    // the rest.
    if (countdown_) drawCountdownButton(nowInSeconds());
    ImGui::SetWindowFontScale(1.0f);
    drawStatusLine();
    if (loading) {
        drawMarquee();
    } else {
        ImGui::SetWindowFontScale(1.5f);
        ImGui::PushStyleColor(ImGuiCol_Text, kReadyGreen);
        centredText("READY");
        ImGui::PopStyleColor();
    }
    ImGui::SetWindowFontScale(1.0f);
    autoAdjustWindowHeight();
}

void SplashWindow::placeAtTopOfScreen() {
    if (GetMode() == WndMode::InVR) return;
    int left = 0, top = 0, right = 0, bottom = 0;
    XPLMGetScreenBoundsGlobal(&left, &top, &right, &bottom);
    // The screen's horizontal middle: for left 0 and right 1920 this is 1920 - 960 = 960.
    const int centre = right - (right - left) / 2;
    // With centre 960 and top 1080, this gives left 810, top 1030, right 1110 and bottom 930.
    SetWindowGeometry(centre - kWidth / 2, top - kBelowScreenTop, centre + kWidth / 2, top - 150);
}

void SplashWindow::drawCountdownButton(gw::UtcTime now) {
    ImGui::SetWindowFontScale(0.8f);
    // With the hide time at 12:00:30 and now at 12:00:21, the label reads "9" followed by the
    // close glyph.
    const auto remaining = std::chrono::duration_cast<std::chrono::seconds>(hideTime_ - now).count();
    const std::string label = std::to_string(remaining) + " " + kCloseIcon;
    // Puts the button on the title's line, its right edge 20 in from the window's right.
    ImGui::SameLine(ImGui::GetWindowWidth() - ImGui::CalcTextSize(label.c_str()).x - 20);
    if (ImGui::Button(label.c_str())) SetVisible(false);
}

void SplashWindow::drawStatusLine() {
    OnlineInfo* official = OnlineInfo::Instance();
    const std::optional<bool> update = official->updateAvailable();
    // There are three cases. An unknown state shows the version in white, a known "no update"
    // shows it in green, and only a known update shows the notice.
    if (!update.value_or(false)) {
        const std::string version = plugin_version.to_string();
        ImGui::PushStyleColor(ImGuiCol_Text, update ? colour::green : colour::white);
        centredText(version.c_str());
        ImGui::PopStyleColor();
        return;
    }
    // Whole seconds since the epoch alternate odd and even, so the notice switches between white
    // and orange once a second.
    const bool oddSecond = std::chrono::duration_cast<std::chrono::seconds>(gw::utcNow().time_since_epoch()).count() % 2;
    ImGui::PushStyleColor(ImGuiCol_Text, oddSecond ? colour::white : colour::orange);
    centredText("update available");
    ImGui::PopStyleColor();
    const char* download = "download";
    // A small button is its text plus frame padding on both sides, so half that width left of the
    // middle centres it.
    ImGui::SetCursorPosX(ImGui::GetWindowWidth() * 0.5f -
                         (ImGui::CalcTextSize(download).x + ImGui::GetStyle().FramePadding.x * 2) * 0.5f);
    if (ImGui::SmallButton(download)) openLink(official->update_link.c_str());
}

void SplashWindow::drawMarquee() {
    marqueeItem(lastPos);
    marqueeItem(lastPos2);
    ImGui::NewLine();
}
