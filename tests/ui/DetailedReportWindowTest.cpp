// The detailed report window in the headless simulator: paging through the
// recorder's list, the toolbar's buttons by the settings, placement, hiding
// all reports, the raw view, and the page of a report with its sections, as
// texts of the frame and pixels of their colours.
#include <filesystem>
#include <regex>

#include "LogWatch.h"
#include "ReportWindowTestSupport.h"
#include "ui/Colours.h"
#include "ui/DetailedReportWindow.h"
#include "ui/ReportView.h"

using namespace reportwindowtest;

namespace {

// Labels of the toolbar's buttons. The tests look for them in the frame's text log to tell which
// buttons were drawn, and measure kLoad to place a click past it.
const char* const kLoad = "\uf093";
const char* const kHideAll = "\uf1f8";
const char* const kSave = "\uf0c7";

// The fixture keeps at most one window and reuses it when a test calls shown() again, for example
// from each case of a loop.
class DetailedReport : public ReportWindowTest {
protected:
    // Drops the one window this fixture owns when the base fixture asks for the windows to be
    // destroyed.
    void destroyWindows() override { window.reset(); }
    // Replaces the recorder's list, creates the window only on the first call, and opens the last
    // page with the given countdown. The default of 9999 seconds keeps the countdown from ending
    // during a test. Two frames run before the captured texts are read.
    Captured<DetailedReportWindow>& shown(std::vector<Report> reports, int seconds = 9999) {
        list(std::move(reports));
        if (!window) window = std::make_unique<Captured<DetailedReportWindow>>();
        window->showLastPage(seconds);
        host.runFrames(2);
        return *window;
    }
    // The line "label . . . value" was drawn.
    bool drewLine(const std::string& label, const std::string& value) const {
        const std::string texts = window->texts;
        // A label can occur more than once, for example "Touchdown" as a heading and inside "
        // Touchdown 1", so each occurrence is tried in turn.
        for (std::size_t at = texts.find(label); at != std::string::npos; at = texts.find(label, at + 1)) {
            const std::size_t end = texts.find('\n', at);
            // The last line has no '\n', so it runs to the end of the texts.
            const std::string line = texts.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // The value has to end the line, not just appear in it. For "Aircraft . . . A320" the
            // last four characters match "A320". The size check keeps compare from starting before
            // the line.
            if (line.size() >= value.size() && line.compare(line.size() - value.size(), value.size(), value) == 0)
                return true;
        }
        return false;
    }
    std::unique_ptr<Captured<DetailedReportWindow>> window;
};

// The result holds count copies of one complete landing. A count of 0 gives an empty list, which
// the window shows as "No report available".
std::vector<Report> reports(int count) {
    std::vector<Report> list(static_cast<std::size_t>(count), completeLanding());
    return list;
}

// Pages are counted from zero and the counter from one. For example, page 999 of 1500 reports is
// drawn as "1000 / 1500".
TEST_F(DetailedReport, PagesAreLimitedToTheListAndTheLastButtonStopsAtThe1000th) {
    struct Case {
        int count;
        int from;
        int requested;
        int page;
        const char* counter;
    };
    // Traced cases: a request of 9999 with 1 report ends on page 0, and with 1500 reports on page
    // 1499. Requests of 0 and 2 with 3 reports are taken as they are.
    const Case cases[] = {
        {1, 0, 9999, 0, "1 / 1"},        {3, 1, 0, 0, "1 / 3"},       {3, 1, 2, 2, "3 / 3"},
        {1500, 10, 999, 999, "1000 / 1500"}, {1500, 999, 9999, 1499, "1500 / 1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        Captured<DetailedReportWindow>& w = shown(reports(c.count));
        // Sets the starting page directly before the request.
        w.page = c.from;
        w.showPage(c.requested);
        host.runFrames(1);
        EXPECT_EQ(w.page, c.page);
        EXPECT_TRUE(w.drew(c.counter)) << w.texts;
    }
    // Calls showLastPage(9999) on the window reused from the loop.
    Captured<DetailedReportWindow>& w = shown(reports(1500));
    EXPECT_EQ(w.page, 1499) << "showLastPage goes to the very last page";
}

TEST_F(DetailedReport, TheNavigationButtonsMoveBetweenPages) {
    Captured<DetailedReportWindow>& w = shown(reports(3));
    float first = 0;
    // The first button's width is its glyph's text width plus 8. It is measured inside a frame,
    // where ImGui has a current font.
    w.during = [&] { first = ImGui::CalcTextSize("\uf100").x + 8; };
    host.runFrames(1);
    const simhost::WindowView v = view(w);
    // Toolbar: first, previous, counter, next, last; 8 between items.
    const int previousX = v.left + 8 + static_cast<int>(first) + 8 + 4;
    // shown() opened the last page (2), so each click steps back one page until page 0.
    host.click(previousX, v.top - 19);
    EXPECT_EQ(w.page, 1) << w.texts;
    host.click(previousX, v.top - 19);
    EXPECT_EQ(w.page, 0);
    host.click(previousX, v.top - 19);
    EXPECT_EQ(w.page, 0) << "dimmed on the first page: nothing happens";
}

TEST_F(DetailedReport, TheToolbarShowsItsButtonsByTheSettings) {
    struct Case {
        bool loadOldReports, devMode, autoSave;
        int count;
        bool load, hideAll, save;
    };
    // Traced cases: with loadOldReports and autosave on and no dev mode, one report shows no
    // button. An empty list shows load. loadOldReports off shows load. Autosave off shows save.
    // Dev mode with a report shows all three buttons, and dev mode with no report shows only load.
    const Case cases[] = {
        {true, false, true, 1, false, false, false},  {true, false, true, 0, true, false, false},
        {false, false, true, 1, true, false, false},  {true, false, false, 1, false, false, true},
        {true, true, true, 1, true, true, true},      {true, true, true, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loadOldReports << c.devMode << c.autoSave << c.count);
        // The settings object outlives each case, so every case sets all three fields.
        GeneralConfig* settings = GeneralConfig::Instance();
        settings->loadOldReports = c.loadOldReports;
        settings->devMode = c.devMode;
        settings->reportAutoSave = c.autoSave;
        Captured<DetailedReportWindow>& w = shown(reports(c.count));
        EXPECT_EQ(w.drew(kLoad), c.load) << w.texts;
        EXPECT_EQ(w.drew(kHideAll), c.hideAll);
        EXPECT_EQ(w.drew(kSave), c.save);
        // Raw appears only in dev mode and only with a report to show.
        EXPECT_EQ(w.drew("Raw"), c.devMode && c.count > 0);
        EXPECT_EQ(w.drew("No report available"), c.count == 0);
    }
}

TEST_F(DetailedReport, HideAllEmptiesTheListAndLoadBringsTheSavedReportsBack) {
    GeneralConfig::Instance()->devMode = true;
    Report saved = completeLanding();
    // Only this report is written to disk. The second one, with another id, stays only in the
    // list.
    ASSERT_TRUE(saved.save());
    Captured<DetailedReportWindow>& w = shown({saved, completeLanding("22222222-8b86-4011-b42d-00cf4fc964ff")});
    float load = 0;
    w.during = [&] { load = ImGui::CalcTextSize(kLoad).x + 8; };
    host.runFrames(1);
    const simhost::WindowView v = view(w);
    // In dev mode, hide all is the second button: padding 8, then load's width, then spacing 8,
    // then 4 into the button.
    host.click(v.left + 8 + static_cast<int>(load) + 8 + 4, v.top - 19);
    EXPECT_EQ(listed(), 0u);
    host.runFrames(1);
    EXPECT_TRUE(w.drew("No report available"));
    // Once the list is empty, load is the first button, 12 boxels from the left.
    host.click(v.left + 12, v.top - 19);
    // Only one of the two listed reports was saved, so only one comes back.
    EXPECT_EQ(listed(), 1u) << "the one saved report is loaded again";
    // A tooltip's window ends the frame's text log: the mouse leaves the button.
    host.moveMouse(v.left + 200, v.bottom + 20);
    host.runFrames(1);
    EXPECT_TRUE(w.drew("1 / 1")) << w.texts;
}

TEST_F(DetailedReport, OpeningWhileVisibleKeepsThePlaceOpeningWhileHiddenMovesIt) {
    Captured<DetailedReportWindow>& w = shown(reports(1));
    simhost::WindowView v = view(w);
    // 1920 x 1080: 50 from the right edge, 100 below the top, 350 x 800.
    EXPECT_EQ((std::vector<int>{v.left, v.top, v.right, v.bottom}), (std::vector<int>{1520, 980, 1870, 180}));
    // WndRect is left, top, right, bottom. It is changed while the window is visible, so it must
    // not move the window yet.
    GeneralConfig::Instance()->detailedReportPos = WndRect{100, 900, 500, 300};
    w.showLastPage(9999);
    v = view(w);
    EXPECT_EQ(v.left, 1520) << "a visible window keeps its place";
    // A hidden window takes the saved place the next time it is shown.
    w.hide();
    w.showLastPage(9999);
    v = view(w);
    EXPECT_EQ((std::vector<int>{v.left, v.top, v.right, v.bottom}), (std::vector<int>{100, 900, 500, 300}));
}

TEST_F(DetailedReport, TheCountdownEndsInSecondsAndTheWindowHidesItselfWhenItsTimeHasPassed) {
    Captured<DetailedReportWindow>& w = shown(reports(1));
    // The countdown glyph is absent while the countdown is 9999 seconds.
    EXPECT_FALSE(w.drew("\uf070"));
    w.showLastPage(5);
    host.runFrames(1);
    EXPECT_TRUE(w.drew("\uf070 5 s")) << w.texts;
    // Six seconds is one more than the five-second countdown.
    host.runFor(6.0);
    EXPECT_FALSE(w.GetVisible());
}

TEST_F(DetailedReport, ACompleteLandingIsDrawnSectionBySectionInOrder) {
    Report report = completeLanding();
    // A result with no outcome and type 0 is expected to read "not required" and to be drawn in
    // grey.
    report.messages.push_back(groupResult("Lights", std::nullopt, 0, "Landing lights"));
    report.serverStatus = nlohmann::ordered_json{{"received", "rejected"}, {"reason", "Unknown pilot"}};
    Captured<DetailedReportWindow>& w = shown({report});
    const std::string& t = w.texts;
    std::size_t at = 0;
    // Each text is searched from just past the previous match, so the list also checks the order
    // in which the sections are drawn.
    for (const char* text : {"Report ID / Version", "6f9619ff / 1.3.3", "Date / Time", "2024-05-01T14:06:41",
                             "Aircraft", "A320", "VA Server", "rejected", "Reason: Unknown pilot", "Runway",
                             "27R / XGAA", "Approach", "ILS-cat-I(IGAA)", "check height", "ILS / 1000 ft",
                             "max LOC deviation", "0.35 dots", "max GS deviation", "0.50 dots", "-640 / -820 ft/min",
                             "138.0 / 141.3 kn", "+52 ft", "Touchdown", "-180 ft/min | +1.20 G", "14:06:41.5",
                             "138 kn", "+12.0 m", "+305.5 m", "+3.5 deg", "-0.8 deg", "+1.5 deg", "269 deg / 12 kn",
                             "Rollout", "4.2 m", "1650 m", "1200 m", "+1494 m", "false", "Requirements", "STABLE",
                             "Speed window", "Caution", "Gear down", "OK", "Lights", "not required"}) {
        const std::size_t found = t.find(text, at);
        ASSERT_NE(found, std::string::npos) << "'" << text << "' after position " << at << " of\n" << t;
        at = found + 1;
    }
    EXPECT_FALSE(w.drew("LDA")) << "the runway section starts closed";
    EXPECT_FALSE(w.drew("Touchdowns (")) << "one touchdown: no combined lines";
    EXPECT_TRUE(drewLine("Aircraft", "A320"));
    // Between the label and the value, the leader holds only blanks and dots.
    EXPECT_TRUE(std::regex_search(t, std::regex("IAS \\. \\. [ .]*138 kn"))) << "a leader of blanks and dots";
    picture(w, "detailed-stable");
    EXPECT_GT(pixelsOf(w, colour::green), 40) << "STABLE and OK in green";
    EXPECT_GT(pixelsOf(w, colour::grey), 20) << "the group not required in grey";
}

TEST_F(DetailedReport, LengthsFollowTheUnitSetting) {
    // Worked numbers: 12.0 m / 0.3048 = 39.37, drawn as +39.4 ft, and 1494 m / 0.3048 = 4901.6,
    // drawn as +4902 ft.
    GeneralConfig::Instance()->rwyDimensionsInFt = true;
    Captured<DetailedReportWindow>& w = shown({completeLanding()});
    EXPECT_TRUE(drewLine("Centerline deviation", "+39.4 ft")) << w.texts;
    EXPECT_TRUE(drewLine("Runway remaining", "+4902 ft"));
    EXPECT_TRUE(drewLine("IAS", "138 kn")) << "speeds are not lengths";
    GeneralConfig::Instance()->rwyDimensionsInFt = false;
    // The unit setting is read on each frame, so one frame redraws the lengths in metres.
    host.runFrames(1);
    EXPECT_TRUE(drewLine("Centerline deviation", "+12.0 m"));
}

TEST_F(DetailedReport, AnUnstableLandingWithThreeTouchdownsShowsTheCombinedLinesAndOneNodePerTouchdown) {
    Report report = completeLanding();
    Analysis& a = report.analysis;
    // Three touchdowns, with the combined values rebuilt from them. The threshold distance of the
    // first, 305.5 m, is drawn rounded as +306 m, and that of the last as +700 m.
    a.touchdowns = {touchdown("2024-05-01T14:06:41.500000", -180, 1.2f, 12.0f, 305.5f),
                    touchdown("2024-05-01T14:06:43", -95, 1.18f, -2.0f, 612.4f),
                    touchdown("2024-05-01T14:06:44.200000", -60, 1.05f, 1.0f, 700.0f)};
    a.touchdown_combined = Touchdown_combined();
    a.touchdown_combined.from_vector(a.touchdowns);
    // The approach keeps only a glideslope navaid, so it counts as visual without a localizer
    // line.
    a.app->nav = {navaid(6, "GXX", "GS")};
    // Older than the 1.3.3 of completeLanding, which turns the id line yellow.
    report.version = semver::version(1, 2, 0);
    a.official = false;
    a.va = true;
    // Type 9 has no name and no colour, so its line reads TYPE ERROR and one log line is written
    // for each of the two lookups.
    report.messages = {groupResult("Flaps set", false, 2, "Landing flaps"), groupResult("Odd rule", false, 9)};
    // Watches only log lines written after this point.
    LogWatch log;
    Captured<DetailedReportWindow>& w = shown({report});
    // Ten more frames still leave each type error logged once.
    host.runFrames(10);
    EXPECT_TRUE(w.drew("Touchdowns (3)")) << w.texts;
    for (const char* label : {"IAS (min/max): ", "Centerline deviation (max): ", "Threshold dist. (first TD): ",
                              "Threshold dist. (last TD): ", "Pitch attitude (min/max): ", "Crab angle (max): ",
                              "Bank angle (max): "})
        EXPECT_TRUE(w.drew(label)) << label;
    EXPECT_TRUE(drewLine("Threshold dist. (first TD): ", "+306 m"));
    EXPECT_TRUE(drewLine("Threshold dist. (last TD): ", "+700 m"));
    for (const char* node : {" Touchdown 1", " Touchdown 2", " Touchdown 3"}) EXPECT_TRUE(w.drew(node)) << node;
    EXPECT_TRUE(w.drew("-95 ft/min | +1.18 G")) << "each node with its own rate and G";
    EXPECT_FALSE(w.drew("14:06:43")) << "the nodes start closed";
    EXPECT_TRUE(w.drew("VISUAL")) << "no localizer";
    EXPECT_FALSE(w.drew("max LOC deviation"));
    EXPECT_TRUE(w.drew("max GS deviation")) << "the glideslope alone still gives its line";
    EXPECT_TRUE(w.drew("UNSTABLE"));
    EXPECT_TRUE(drewLine("Flaps set", "Warning"));
    EXPECT_TRUE(drewLine("Odd rule", "TYPE ERROR"));
    EXPECT_EQ(log.count("Requirement type 9 does not exist. (names)"), 1) << log.dump();
    EXPECT_EQ(log.count("Requirement type 9 does not exist. (color)"), 1);
    picture(w, "detailed-unstable");
    EXPECT_GT(pixelsOf(w, colour::orange), 40) << "UNSTABLE and the Warning line";
    EXPECT_GT(pixelsOf(w, colour::yellow), 40) << "the id line of an old version";
    EXPECT_GT(pixelsOf(w, colour::lightGreen), 10) << "the aircraft from the virtual airline's profile";
    // An unstable landing with a failed Warning draws nothing in green.
    EXPECT_EQ(pixelsOf(w, colour::green), 0);
}

TEST_F(DetailedReport, AnInvalidHashAndAGoAroundAreShown) {
    Report report = completeLanding();
    report.valid = false;
    report.analysis.rollout->go_around = true;
    report.analysis.official = true;
    report.serverStatus = nlohmann::ordered_json{{"received", "OK"}};
    Captured<DetailedReportWindow>& w = shown({report});
    EXPECT_TRUE(w.drew("INVALID HASH!")) << w.texts;
    EXPECT_TRUE(w.drew("Did you try to modify the report file ?"));
    EXPECT_TRUE(drewLine("Go-Around / Touch & Go: ", "true"));
    EXPECT_TRUE(drewLine("VA Server", "OK"));
    picture(w, "detailed-go-around-invalid-hash");
    EXPECT_GT(pixelsOf(w, colour::red), 20);
}

TEST_F(DetailedReport, AReportWithoutApproachRunwayOrRolloutSaysWhatIsMissing) {
    Report report = completeLanding();
    // With the approach and rollout emptied and an empty airport struct, each section draws its
    // own missing text.
    report.analysis.app.reset();
    report.analysis.rollout.reset();
    report.analysis.apt = Apt_struct();
    Captured<DetailedReportWindow>& w = shown({report});
    EXPECT_TRUE(w.drew("- CHECK HEIGHT NOT REACHED - ")) << w.texts;
    EXPECT_TRUE(w.drew("NO AIRPORT / RUNWAY DETECTED. DID YOU LAND ON A RUNWAY?"));
    EXPECT_TRUE(w.drew("- ROLLOUT NOT DETECTED - "));
    // completeLanding's requirement results are still attached, but without an approach they are
    // not drawn.
    EXPECT_FALSE(w.drew("Requirements")) << "no approach: no requirements, even with results";
    EXPECT_FALSE(w.drew("STABLE"));
    picture(w, "detailed-check-height-not-reached");
    EXPECT_GT(pixelsOf(w, colour::orange), 40);
}

TEST_F(DetailedReport, AReportWithoutTouchdownsShowsItsErrorLoggedOncePerReport) {
    Report report = completeLanding();
    // A report with no touchdowns stops its drawing with an error shown after the lines already
    // drawn.
    report.analysis.touchdowns.clear();
    report.analysis.touchdown_combined = Touchdown_combined();
    // A copy with another id, so the two failing reports are told apart.
    Report other = report;
    other.analysis.id = boost::uuids::string_generator()("33333333-8b86-4011-b42d-00cf4fc964ff");
    LogWatch log;
    // shown() opens the last page, which holds report, not other.
    Captured<DetailedReportWindow>& w = shown({other, report});
    // Thirty frames still give one log line: the error is logged once per report, not once per
    // frame.
    host.runFrames(30);
    EXPECT_TRUE(w.drew("Report ID / Version")) << "the lines before the error stay";
    EXPECT_TRUE(w.drew("Error drawing window: ")) << w.texts;
    EXPECT_EQ(log.count("[ERROR] Coult not draw detailedReportWindow: "), 1) << log.dump();
    // Page 0 holds other, which logs its own line.
    w.showPage(0);
    host.runFrames(30);
    EXPECT_EQ(log.count("[ERROR] Coult not draw detailedReportWindow: "), 2) << "another report, its own line";
    // Coming back to the first report logs nothing new.
    w.showPage(1);
    host.runFrames(5);
    EXPECT_EQ(log.count("[ERROR] Coult not draw detailedReportWindow: "), 2);
    picture(w, "detailed-no-touchdowns");
}

TEST_F(DetailedReport, TheRawViewShowsTheReportsJson) {
    GeneralConfig::Instance()->devMode = true;
    Captured<DetailedReportWindow>& w = shown({completeLanding()});
    // Switches the view directly rather than through the Raw button.
    w.rawView = true;
    host.runFrames(1);
    EXPECT_TRUE(w.drew("\"plugin_version\": \"1.3.3\"")) << w.texts;
    EXPECT_TRUE(w.drew("\"hash\": "));
    EXPECT_FALSE(w.drew("Report ID / Version"));
    // The user ID is cut to eight characters followed by an ellipsis. The rest of the ID must not
    // appear.
    EXPECT_TRUE(w.drew("\"userID\": \"2f1e7a52\u2026\"")) << "the user ID shortened, as log lines show it";
    EXPECT_FALSE(w.drew("3c4b-4d6e"));
}

TEST_F(DetailedReport, TheSaveButtonWritesTheShownReportsFile) {
    // With autosave off, the save button is drawn.
    GeneralConfig::Instance()->reportAutoSave = false;
    const Report report = completeLanding();
    Captured<DetailedReportWindow>& w = shown({report});
    ASSERT_TRUE(w.drew(kSave));
    ASSERT_FALSE(w.drew(kLoad)) << "the save button is the first";
    // The report's file name is its id with .report, in the reports folder.
    const std::string file = "./Output/preferences/Glideward/reports/6f9619ff-8b86-4011-b42d-00cf4fc964ff.report";
    EXPECT_FALSE(std::filesystem::exists(file));
    const simhost::WindowView v = view(w);
    // The first button, 12 boxels from the left, in the toolbar row.
    host.click(v.left + 12, v.top - 19);
    ASSERT_TRUE(std::filesystem::exists(file));
    Report read;
    ASSERT_TRUE(read.load(file));
    // A loaded report is valid only when its hash matches its content.
    EXPECT_TRUE(read.valid) << "written with its hash";
    EXPECT_EQ(read.analysis.touchdowns.size(), 1u);
}

}  // namespace
