#include "ui/XPImgWindow.h"

#include <fstream>

#include "core/Log.h"

namespace {
constexpr int kDecorationRoundRectangle = 1;
constexpr int kDecorationSelfDecorated = 2;
constexpr int kLayerFlightOverlay = 0;
constexpr int kLayerFloatingWindows = 1;

int decorationOf(WndStyle style) {
    return style == WndStyle::Overlay ? kDecorationSelfDecorated : kDecorationRoundRectangle;
}
int layerOf(WndStyle style) {
    return style == WndStyle::Overlay ? kLayerFlightOverlay : kLayerFloatingWindows;
}

const char* const kTextFontPath = "./Resources/fonts/DejaVuSans.ttf";
}  // namespace

XPImgWindow::XPImgWindow(WndMode mode, WndStyle style, WndRect rect)
    : ImgWindow(rect.left, rect.top, rect.right, rect.bottom, decorationOf(style),
                layerOf(style)),
      style(style),
      floatingRect(rect) {
    SetMode(mode);
}

XPImgWindow::XPImgWindow(WndMode mode, int decoration, int layer, WndRect rect)
    : ImgWindow(rect.left, rect.top, rect.right, rect.bottom, decoration, layer),
      style(WndStyle::Decorated),
      floatingRect(rect) {
    SetMode(mode);
}

void XPImgWindow::SetMode(WndMode mode) {
    // Without simulator windows every mode is free placement; a centred window
    // forgets its remembered rectangle as it will once it is really centred.
    if (mode == WndMode::Centered || mode == WndMode::CenteredOrVR) floatingRect = WndRect{};
    pendingMode = WndMode::Free;
}

void XPImgWindow::placeSavedOrDefault(const std::optional<WndRect>& saved, DefaultBox defaultBox) {
    const WndRect place = savedOrDefaultPlace(saved, defaultBox);
    SetWindowGeometry(place.left, place.top, place.right, place.bottom);
}

WndMode XPImgWindow::GetMode() const { return WndMode::Floating; }

WndRect XPImgWindow::GetCurrentWindowGeometry() const {
    WndRect rect;
    ImgWindow::GetCurrentWindowGeometry(rect.left, rect.top, rect.right, rect.bottom);
    return rect;
}

bool XPImgWindowInit() {
    if (ImgWindow::sFontAtlas) return true;
    ImgWindow::sFontAtlas = std::make_shared<ImgFontAtlas>();
    if (!std::ifstream(kTextFontPath)) {
        Log(FATAL, "Could not load GUI font %s", kTextFontPath);
        return false;
    }
    return true;
}

void XPImgWindowCleanup() { ImgWindow::sFontAtlas.reset(); }
