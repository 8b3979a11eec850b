// The paged viewer of all landing reports: its visibility, hide time and
// placement; it draws no pages.
#pragma once
#include <optional>

#include "core/Clock.h"
#include "ui/XPImgWindow.h"

class DetailedReportWindow : public XPImgWindow {
public:
    static DetailedReportWindow* Instance();
    explicit DetailedReportWindow(WndMode mode);

    // Shows the newest report for the given seconds; a hidden window first
    // moves to its saved or default place.
    void showLastPage(int seconds);
    void hide() { SetVisible(false); }
    void buildInterface() override {}

    int page = 0;
    std::optional<gw::UtcTime> hideTime;
};
