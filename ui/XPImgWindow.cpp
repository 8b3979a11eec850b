/*
 * Wraps ImgWindow in the simulator's window modes and keeps the rectangle a window had while
 * floating. Both public constructors end in the private one, which creates a flight loop bound to
 * this window and applies the starting mode. SetMode follows the plan from
 * windowgeometry::modeChange: save the floating rectangle, restore it, or centre the window and
 * schedule the flight loop, whose callback calls SetMode again with pendingMode.
 */
#include "ui/XPImgWindow.h"

#include "core/Guard.h"
#include "ui/WindowGeometry.h"

namespace {

// Overlay windows draw their own frame; every other style gets the rounded-rectangle decoration.
int decorationOf(WndStyle style) {
    return style == WndStyle::Overlay ? xplm_WindowDecorationSelfDecorated : xplm_WindowDecorationRoundRectangle;
}

int layerOf(WndStyle style) {
    return style == WndStyle::Overlay ? xplm_WindowLayerFlightOverlay : xplm_WindowLayerFloatingWindows;
}

WndRect screenRect() {
    WndRect screen;
    XPLMGetScreenBoundsGlobal(&screen.left, &screen.top, &screen.right, &screen.bottom);
    return screen;
}

// Five flight-loop cycles from now.
constexpr float kCentredRelease = -5.0f;

}  // namespace

XPImgWindow::XPImgWindow(WndMode mode, WndStyle style, WndRect rect)
    : XPImgWindow(mode, style, decorationOf(style), layerOf(style), rect, true) {}

XPImgWindow::XPImgWindow(WndMode mode, int decoration, int layer, WndRect rect)
    : XPImgWindow(mode, WndStyle::Decorated, decoration, layer, rect, false) {}

XPImgWindow::XPImgWindow(WndMode mode, WndStyle style, int decoration, int layer, WndRect rect, bool checkRect)
    : ImgWindow(rect.left, rect.top, rect.right, rect.bottom, decoration, layer),
      style(style),
      floatingRect(rect),
      vrEnabled("sim/graphics/VR/enabled", ReadOnly) {
    // No settings file: nothing of the interface's layout is read or written.
    ImGui::GetIO().IniFilename = nullptr;
    // The refcon is this window, so the destructor must destroy the loop before the object goes.
    modeFlightLoop = createFlightLoop(&XPImgWindow::cbChangeWndMode, this);
    // The mode is set only after the flight loop exists, because a centring mode schedules it at
    // once.
    SetMode(checkRect ? windowgeometry::startMode(mode, rect, screenRect()) : mode);
}

XPImgWindow::~XPImgWindow() {
    if (modeFlightLoop) XPLMDestroyFlightLoop(modeFlightLoop);
}

void XPImgWindow::SetMode(WndMode mode) {
    const windowgeometry::ModeChange change = windowgeometry::modeChange(mode, vrEnabled != 0);
    if (change.saveWhenFloating && GetMode() == WndMode::Floating) floatingRect = GetCurrentWindowGeometry();
    XPLMSetWindowPositioningMode(GetWindowId(), change.positioningMode, -1);
    // Cleared on every call; only the centring branch below sets it again.
    pendingMode = WndMode::Free;
    // All zero means nothing is remembered; a remembered rectangle is applied once, then cleared.
    if (change.restore && floatingRect != WndRect{}) {
        SetWindowGeometry(floatingRect.left, floatingRect.top, floatingRect.right, floatingRect.bottom);
        floatingRect = WndRect{};
    }
    if (change.centre) {
        floatingRect = WndRect{};
        pendingMode = WndMode::Floating;
        // A negative interval counts flight-loop cycles, so the callback runs five cycles after
        // centring.
        XPLMScheduleFlightLoop(modeFlightLoop, kCentredRelease, 1);
    }
}

// Free and the centred modes are never reported back.
WndMode XPImgWindow::GetMode() const {
    if (XPLMWindowIsInVR(GetWindowId())) return WndMode::InVR;
    if (XPLMWindowIsPoppedOut(GetWindowId())) return WndMode::PoppedOut;
    return WndMode::Floating;
}

void XPImgWindow::placeSavedOrDefault(const std::optional<WndRect>& saved, DefaultBox defaultBox) {
    const WndRect place = savedOrDefaultPlace(saved, defaultBox);
    SetWindowGeometry(place.left, place.top, place.right, place.bottom);
}

WndRect XPImgWindow::GetCurrentWindowGeometry() const {
    WndRect rect;
    ImgWindow::GetCurrentWindowGeometry(rect.left, rect.top, rect.right, rect.bottom);
    return rect;
}

bool XPImgWindow::ReturnKeyboardFocus() {
    if (!XPLMHasKeyboardFocus(GetWindowId())) return false;
    XPLMTakeKeyboardFocus(nullptr);
    return true;
}

float XPImgWindow::cbChangeWndMode(float, float, int, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__, [&] {
        auto* window = static_cast<XPImgWindow*>(refcon);
        // A cleared pendingMode (Free) makes the callback do nothing.
        if (window->pendingMode > WndMode::Free) window->SetMode(window->pendingMode);
    });
    return 0;
}
