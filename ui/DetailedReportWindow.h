// The paged viewer of all landing reports: one page per entry of the
// recorder's list of finished reports, a toolbar to load, save and hide
// reports and to move between pages, a raw JSON view in developer mode, and a
// countdown before the window hides itself. Simulator thread only.
#pragma once
#include <optional>
#include <string>

#include "analysis/Report.h"
#include "core/Clock.h"
#include "ui/ReportView.h"
#include "ui/XPImgWindow.h"

class DetailedReportWindow : public XPImgWindow {
public:
    static DetailedReportWindow* Instance();
    explicit DetailedReportWindow(WndMode mode);

    // Selects the page, limited to the last one; nothing while no report is listed.
    void showPage(int n);
    // Shows the newest report for the given seconds; a hidden window first
    // moves to its saved or default place.
    void showLastPage(int seconds);
    void hide() { SetVisible(false); }
    void buildInterface() override;
    // The value lines of one touchdown.
    void printTouchdown(const Touchdown& touchdown);

    int page = 0;
    // The next frame with a report listed selects the last page.
    bool jumpToLast = false;
    bool rawView = false;
    std::optional<gw::UtcTime> hideTime;
    // The shown report's requirement results, sorted anew while they are drawn.
    reportview::RequirementGroupLists groups;

private:
    struct Toolbar {
        bool savePressed = false;
    };
    Toolbar drawToolbarButtons(int count);
    // Joins the toolbar's items into one line.
    void nextToolbarItem();
    void drawNavigation(int count);
    void drawCountdown(gw::UtcTime now);
    void drawScrollingPage(Report& report, bool savePressed);
    void drawContextMenu(const boost::uuids::uuid& shownReport);
    // Uploads the listed report with this identifier to the server; an upload
    // that awaits the virtual airline's reply marks the report "pending" first.
    static void sendReport(const boost::uuids::uuid& id, const Report_server& server);

    // The page of one report.
    void drawPage(const Report& report);
    void drawIdentification(const Report& report);
    void drawServerState(const Report& report);
    void drawRunway(const Report& report);
    void drawApproach(const Report& report);
    void drawTouchdowns(const Report& report);
    void drawRollout(const Report& report);
    void drawRequirements(const Report& report);

    int toolbarItems = 0;
    // Whether lengths are shown in feet; read once per frame.
    bool feet = false;
    // The shown report's identifier text, naming it in once-only log lines.
    std::string shownId;
    reportview::OncePerCause logged;
};

// The label, a leader and the value flush right in the colour, each with the
// tooltip while hovered; with `draw` false nothing is drawn and the padded
// label followed by the value is returned (the text of a section header).
std::string dottedText(std::string label, std::string value, const std::string& tooltip, bool draw, ImVec4 colour);
