#include "ui/SplashWindow.h"

#include <chrono>

#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "ui/WindowInstances.h"

namespace {
// The splash's own background, pushed once on its interface.
const ImVec4 kBackground(0.149f, 0.196f, 0.251f, 0.8f);
}  // namespace

SplashWindow* SplashWindow::Instance() { return WindowInstance<SplashWindow>::get(WndMode::CenteredOrVR); }

SplashWindow::SplashWindow(WndMode mode) : XPImgWindow(mode, WndStyle::Overlay, WndRect{0, 445, 600, 0}) {
    SetWindowTitle("Glidewrd: SPLASH");
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kBackground);
}

void SplashWindow::show(int seconds, bool countdown) {
    countdown_ = countdown;
    if (!GeneralConfig::Instance()->showSplashScreen) {
        Log(DEBUG, "Splash screen disabled");
        return;
    }
    Log(DEBUG, "Show splash window (%d)", seconds);
    hideTime_ = gw::utcNow() + std::chrono::seconds(seconds);
    SetVisible(true);
}

void SplashWindow::buildInterface() {
    // The rest of this frame is still drawn.
    if (hideTime_ <= gw::utcNow()) SetVisible(false);
}
