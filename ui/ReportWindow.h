// The short landing summary that pops up after a landing: its visibility,
// hide time and placement; it draws nothing.
#pragma once
#include <optional>

#include "core/Clock.h"
#include "ui/XPImgWindow.h"

class ReportWindow : public XPImgWindow {
public:
    static ReportWindow* Instance();
    explicit ReportWindow(WndMode mode);

    // Shows the window for the given seconds at its saved or default place.
    void show(int seconds);
    void hide() { SetVisible(false); }
    void buildInterface() override {}

    // When the window hides itself; none until it is first shown.
    std::optional<gw::UtcTime> hideTime;
};
