// The short report window in the headless simulator: the newest report's
// headline, verdict, failed groups, errors, hash warning and upload badge, as
// texts of the frame and pixels of their colours; the countdown with the
// host's clock; hiding, placement, the height that follows the content, and
// "SHOW MORE".
#include <chrono>
#include <filesystem>

#include "LogWatch.h"
#include "ReportWindowTestSupport.h"
#include "ui/Colours.h"
#include "ui/DetailedReportWindow.h"
#include "ui/ReportView.h"
#include "ui/ReportWindow.h"
#include "ui/WindowInstances.h"

using namespace reportwindowtest;

namespace {

class ShortReport : public ReportWindowTest {
protected:
    // The hook the base fixture calls to drop windows: it deletes this test's short window and the
    // detailed window's shared instance, so none carries over into another test.
    void destroyWindows() override {
        window.reset();
        WindowInstance<DetailedReportWindow>::destroy();
    }
    // The 9999 s default is far above 300, so no countdown shows unless a test asks for a shorter
    // time. Two frames run before texts or pixels are read.
    Captured<ReportWindow>& shown(std::vector<Report> reports, int seconds = 9999) {
        list(std::move(reports));
        window = std::make_unique<Captured<ReportWindow>>();
        window->show(seconds);
        host.runFrames(2);
        return *window;
    }
    // Held by pointer, so a test can build a fresh window after listing its reports.
    std::unique_ptr<Captured<ReportWindow>> window;
};

TEST_F(ShortReport, AStableLandingShowsItsHeadlineVerdictAndTheFailedCautionGroup) {
    // The older report is listed first and carries a distinct -555 fpm; that value must not
    // appear.
    Report older = completeLanding("11111111-8b86-4011-b42d-00cf4fc964ff");
    older.analysis.touchdown_combined.fpm_agl.max = -555;
    Captured<ReportWindow>& w = shown({older, completeLanding()});
    EXPECT_TRUE(w.drew("-180 fpm / +1.20 G")) << w.texts;
    EXPECT_FALSE(w.drew("-555")) << "only the newest report is shown";
    EXPECT_TRUE(w.drew("STABLE"));
    EXPECT_FALSE(w.drew("UNSTABLE"));
    EXPECT_TRUE(w.drew("SPEED WINDOW")) << "a failed Caution group, upper case";
    EXPECT_FALSE(w.drew("GEAR DOWN")) << "passed groups are not listed";
    EXPECT_FALSE(w.drew("INVALID HASH"));
    EXPECT_FALSE(w.drew("VA")) << "no upload, no badge";
    EXPECT_TRUE(w.drew("SHOW MORE"));
    picture(w, "short-stable");
    // Pixel counts are lower bounds, enough to tell a coloured text from none at all.
    EXPECT_GT(pixelsOf(w, colour::green), 40) << "the verdict in green";
    EXPECT_GT(pixelsOf(w, colour::yellow), 20) << "the Caution group in yellow";
    EXPECT_EQ(pixelsOf(w, colour::orange), 0);
}

TEST_F(ShortReport, AFailedWarningMakesItUnstableAndErrorsAreListedInRed) {
    Report report = completeLanding();
    // A failed Warning (type 2), a failed Info (type 0), a Caution (type 1) carrying an error, and
    // a passed Warning.
    report.messages = {groupResult("Flaps set", false, 2, "Landing flaps by 1000 ft"),
                       groupResult("Glidepath", false, 0),
                       groupResult("Wind check", false, 1, "", "Dataref not found"),
                       groupResult("Gear down", true, 2)};
    // Per the upload table, "Already received" gives a yellow badge, which is the yellow counted
    // below.
    report.serverStatus = nlohmann::ordered_json{{"received", "rejected"}, {"reason", "Already received"}};
    Captured<ReportWindow>& w = shown({report});
    EXPECT_TRUE(w.drew("UNSTABLE")) << w.texts;
    EXPECT_TRUE(w.drew("FLAPS SET"));
    EXPECT_TRUE(w.drew("GLIDEPATH")) << "a failed Info group";
    EXPECT_TRUE(w.drew("[ERROR] Wind check"));
    EXPECT_FALSE(w.drew("WIND CHECK")) << "a group with an error is listed as an error only";
    EXPECT_TRUE(w.drew("VA"));
    picture(w, "short-unstable");
    EXPECT_GT(pixelsOf(w, colour::orange), 40) << "the verdict and the Warning group in orange";
    EXPECT_EQ(pixelsOf(w, colour::green), 0);
    EXPECT_GT(pixelsOf(w, colour::red), 20) << "the error line";
    EXPECT_GT(pixelsOf(w, colour::yellow), 10) << "the badge of a report already received";
}

TEST_F(ShortReport, AnInvalidHashIsShownAndAReportWithoutResultsHasNoVerdict) {
    Report report = completeLanding();
    // A false `valid` brings up the red INVALID HASH line. With no group results there is nothing
    // to judge, so no verdict is drawn.
    report.valid = false;
    report.messages.clear();
    Captured<ReportWindow>& w = shown({report});
    EXPECT_TRUE(w.drew("INVALID HASH")) << w.texts;
    EXPECT_FALSE(w.drew("STABLE"));
    picture(w, "short-invalid-hash");
    EXPECT_GT(pixelsOf(w, colour::red), 20);
    EXPECT_EQ(pixelsOf(w, colour::green), 0);
}

TEST_F(ShortReport, AGroupOfAnUnknownTypeIsListedInRedAndLoggedOncePerReport) {
    Report report = completeLanding();
    report.messages = {groupResult("Odd rule", false, 7)};
    // Created before the window is shown, so it sees every log line from the first frame on.
    LogWatch log;
    Captured<ReportWindow>& w = shown({report});
    // Twenty more frames redraw the odd group each time, yet the error must be logged exactly once
    // for this report.
    host.runFrames(20);
    EXPECT_TRUE(w.drew("ODD RULE"));
    EXPECT_EQ(log.count("[ERROR] Requirement type 7 does not exist. (color)"), 1) << log.dump();
}

TEST_F(ShortReport, AProfileOf1500FailedGroupsIsDrawnWholeInOneFrame) {
    Report report = completeLanding();
    report.messages.clear();
    for (int i = 1; i <= 1500; ++i)
        report.messages.push_back(groupResult(("Requirement group " + std::to_string(i)).c_str(), false, 2));
    list({report});
    window = std::make_unique<Captured<ReportWindow>>();
    int vertices = 0;
    // Runs while the window draws and records its draw list's vertex count.
    window->during = [&] { vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size; };
    window->show(9999);
    host.runFrames(2);
    Captured<ReportWindow>& w = *window;
    // Proves that the drawing really passes 65536 vertices, so the check that the last group is
    // drawn covers that case.
    ASSERT_GT(vertices, 65536) << "the window's list passes the reach of 16-bit indices";
    EXPECT_TRUE(w.drew("REQUIREMENT GROUP 1500")) << w.texts.substr(0, 400);
    picture(w, "short-1500-groups");
}

TEST_F(ShortReport, WithoutReportsItSaysSoAndNeverHidesItself) {
    // A one-second hide time, checked again after three seconds: with no report the window stays
    // up.
    Captured<ReportWindow>& w = shown({}, 1);
    EXPECT_TRUE(w.drew("No report available")) << w.texts;
    EXPECT_FALSE(w.drew("\uf057")) << "no close button";
    EXPECT_FALSE(w.drew("SHOW MORE"));
    host.runFor(3.0);
    EXPECT_TRUE(w.GetVisible());
}

TEST_F(ShortReport, TheCountdownAppearsBelow300SecondsWithTheHostsClock) {
    Captured<ReportWindow>& w = shown({completeLanding()});
    EXPECT_FALSE(w.drew("\uf070")) << "9999 s: no countdown";
    // The host's clock stands 0.04 s after a whole second: `now` counts as that second.
    const gw::UtcTime second = std::chrono::floor<std::chrono::seconds>(gw::utcNow());
    // 299.5 s ahead of the floored second shows 299. 300 s ahead leaves exactly 300 and shows
    // nothing, as in the countdownSeconds cases.
    w.hideTime = second + std::chrono::microseconds(299500000);
    host.runFrames(1);
    EXPECT_TRUE(w.drew("\uf070 299")) << w.texts;
    w.hideTime = second + std::chrono::microseconds(300000000);
    host.runFrames(1);
    EXPECT_FALSE(w.drew("\uf070")) << w.texts;
}

TEST_F(ShortReport, TheEyeSlashButtonPostponesHidingByTenHours) {
    // 120 s is below 300, so the countdown button is drawn from the start.
    Captured<ReportWindow>& w = shown({completeLanding()}, 120);
    ASSERT_TRUE(w.drew("\uf070 120")) << w.texts;
    // The countdown is the first button in the top left corner.
    const simhost::WindowView v = view(w);
    // View y grows upward, so top minus 15 lies 15 below the window's top edge.
    host.click(v.left + 10, v.top - 15);
    host.runFrames(1);
    EXPECT_FALSE(w.drew("\uf070")) << w.texts;
    // Over nine hours, to leave slack for the time between the click and this check.
    EXPECT_GT(*w.hideTime - gw::utcNow(), std::chrono::hours(9));
}

TEST_F(ShortReport, ItHidesByItsCloseButtonOrItselfOnceItsTimeHasPassed) {
    Captured<ReportWindow>& w = shown({completeLanding()}, 2);
    // Half a second past the two seconds the window still shows, and a second later it has hidden
    // itself.
    EXPECT_TRUE(w.drew("\uf070 2"));
    host.runFor(2.5);
    EXPECT_TRUE(w.GetVisible());
    host.runFor(1.0);
    EXPECT_FALSE(w.GetVisible());

    w.show(60);
    host.runFrames(1);
    // The close button stands 20 from the right edge, in the first line.
    const simhost::WindowView v = view(w);
    host.click(v.right - 26, v.top - 19);
    EXPECT_FALSE(w.GetVisible());
}

TEST_F(ShortReport, ItOpensAtTheSavedPlaceElseCentredBelowTheTopAndFollowsItsContentsHeight) {
    Captured<ReportWindow>& w = shown({completeLanding()});
    simhost::WindowView v = view(w);
    // 1920 x 1080: centred, 100 below the top; the height is the content's.
    EXPECT_EQ(v.left, 785);
    EXPECT_EQ(v.right, 1135);
    EXPECT_EQ(v.top, 980);
    const int shortHeight = v.top - v.bottom;
    // 200 would be a fixed height rather than the content's.
    EXPECT_NE(shortHeight, 200);

    Report longer = completeLanding();
    for (const char* name : {"A", "B", "C", "D", "E"}) longer.messages.push_back(groupResult(name, false, 2));
    list({longer});
    host.runFrames(2);
    v = view(w);
    EXPECT_EQ(v.top, 980) << "the top edge stays";
    // Each of the five added groups adds more than 16 to the height, while the top edge stays at
    // 980.
    EXPECT_GT(v.top - v.bottom, shortHeight + 5 * 16);

    // Fields are left, top, right, bottom, as the comparison of the saved box further down
    // confirms.
    GeneralConfig::Instance()->shortReportPos = WndRect{100, 900, 450, 700};
    w.show(60);
    v = view(w);
    EXPECT_EQ(v.left, 100);
    EXPECT_EQ(v.top, 900);
}

TEST_F(ShortReport, ItsMenuSavesThePositionAndResetsItToTheDefaultBoxWithANewHideTime) {
    Captured<ReportWindow>& w = shown({completeLanding()}, 60);
    simhost::WindowView v = view(w);
    const int height = v.top - v.bottom;
    // The menu opens at the mouse; its buttons are 22 high, 4 apart, 8 inside its edge.
    host.click(v.left + 10, v.top - 40, true);
    // The first menu button's middle: 8 inside the edge plus half of its 22 height.
    host.click(v.left + 30, v.top - 40 - 8 - 11);
    ASSERT_TRUE(GeneralConfig::Instance()->shortReportPos.has_value());
    // What gets saved is the box as it is now: the default place and the content's height.
    EXPECT_EQ(*GeneralConfig::Instance()->shortReportPos, (WndRect{785, 980, 1135, 980 - height}));
    EXPECT_TRUE(std::filesystem::exists(GeneralConfig::Instance()->path)) << "the settings are saved";

    GeneralConfig::Instance()->shortReportPos = WndRect{100, 900, 450, 700};
    w.show(60);
    host.runFrames(2);
    ASSERT_EQ(view(w).left, 100);
    v = view(w);
    host.click(v.left + 10, v.top - 40, true);
    // The second button: 8, then 22 and 4 for the first button and the gap, then half of 22.
    host.click(v.left + 30, v.top - 40 - 8 - 22 - 4 - 11);
    EXPECT_FALSE(GeneralConfig::Instance()->shortReportPos.has_value());
    v = view(w);
    EXPECT_EQ(v.left, 785);
    EXPECT_EQ(v.top, 980);
    // Resetting also sets a new hide time, here over 99990 s ahead.
    EXPECT_GT(*w.hideTime - gw::utcNow(), std::chrono::seconds(99990));
}

TEST_F(ShortReport, ShowMoreHidesItAndOpensTheDetailedReportOnTheNewestPage) {
    // The newest report is the second listed, index 1, which is the page the detailed window is
    // expected to open on.
    Captured<ReportWindow>& w = shown({completeLanding("11111111-8b86-4011-b42d-00cf4fc964ff"), completeLanding()});
    picture(w, "short-show-more");
    const simhost::WindowView v = view(w);
    // The button ends the content: 200 wide, centred, its middle 25 above the bottom edge.
    host.click((v.left + v.right) / 2, v.bottom + 25);
    EXPECT_FALSE(w.GetVisible());
    DetailedReportWindow* detailed = DetailedReportWindow::Instance();
    EXPECT_TRUE(detailed->GetVisible());
    EXPECT_EQ(detailed->page, 1);
}

}  // namespace
