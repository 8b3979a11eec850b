// The short landing summary that pops up after a landing: the newest report's
// touchdown rate and G load, its verdict, the failed requirement groups and
// errors, the virtual airline's upload state, and a countdown before the
// window hides itself. Simulator thread only.
#pragma once
#include <optional>

#include "analysis/Report.h"
#include "core/Clock.h"
#include "ui/ReportView.h"
#include "ui/XPImgWindow.h"

class ReportWindow : public XPImgWindow {
public:
    static ReportWindow* Instance();
    explicit ReportWindow(WndMode mode);

    // Shows the window for the given seconds at its saved or default place.
    void show(int seconds);
    void hide() { SetVisible(false); }
    void buildInterface() override;

    // When the window hides itself; none until it is first shown.
    std::optional<gw::UtcTime> hideTime;
    // The newest report's requirement results, sorted anew in every drawn frame.
    reportview::RequirementGroupLists groups;

private:
    void drawCountdown(float x, gw::UtcTime now);
    void drawContextMenu();
    void drawRequirementLines(const Report& report);

    reportview::OncePerCause logged;
};
