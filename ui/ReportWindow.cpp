/*
 * Draws the short summary of the newest report each frame from a copy the recorder hands out. show
 * sets hideTime, and the countdown is read from it each frame. A press on the countdown moves
 * hideTime ten hours ahead, and once it has passed the window hides itself before the body is
 * drawn. The requirement results are sorted anew into `groups` every frame and listed most severe
 * first, while `logged` keeps an unknown type's error to at most one log line per report and type.
 * The right-click menu saves or clears the window position in the general settings.
 */
#include "ui/ReportWindow.h"

#include <boost/uuid/uuid_io.hpp>
#include <cctype>
#include <chrono>
#include <climits>

#include "analysis/Recorder.h"
#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "rules/Requirement.h"
#include "ui/DetailedReportWindow.h"
#include "ui/ReportWidgets.h"
#include "ui/SharedIcons.h"
#include "ui/WidgetHelpers.h"
#include "ui/WindowInstances.h"

using namespace reportview;
using reportwidgets::centredText;

namespace {

std::string upperCase(std::string text) {
    // The unsigned char cast keeps negative chars, which toupper does not accept, from reaching
    // it.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

ReportWindow* ReportWindow::Instance() { return WindowInstance<ReportWindow>::get(WndMode::Centered); }

ReportWindow::ReportWindow(WndMode mode) : XPImgWindow(mode, 2, 3, WndRect{0, 445, 600, 0}) {
    SetWindowTitle("Glideward: Report");
    SetWindowDragArea(0, 0, INT_MAX, INT_MAX);
    // The base class leaves this window's interface context current.
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = colour::background;
}

void ReportWindow::show(int seconds) {
    SetVisible(true);
    hideTime = gw::utcNow() + std::chrono::seconds(seconds);
    // Centred, 100 below the top of the screen.
    placeSavedOrDefault(GeneralConfig::Instance()->shortReportPos, [](const ScreenBounds& s) {
        const int c = screenCentre(s);
        // The default is 350 wide around the screen's centre and 200 high.
        return WndRect{c - 175, s.top - 100, c + 175, s.top - 300};
    });
}

void ReportWindow::buildInterface() {
    const std::optional<Report> report = Recorder::Instance()->newestReportCopy();
    // Without a report the hide check below is never reached, so the window stays up until it is
    // closed.
    if (!report) {
        ImGui::TextUnformatted("No report available");
        return;
    }
    const gw::UtcTime now = gw::utcNow();
    const float width = ImGui::GetWindowWidth();
    const ImVec2 start = ImGui::GetCursorPos();

    ImGui::SameLine(width - ImGui::CalcTextSize(kCloseIcon).x - 20, -1);
    if (ImGui::Button(kCloseIcon)) hide();
    // The close button sits at the right edge; the cursor goes back so that the countdown and the
    // badge begin on the same row.
    ImGui::SetCursorPos(start);

    drawCountdown(start.x - 5, now);

    if (report->serverStatus) {
        const ServerBadge badge = shortReportBadge(*report->serverStatus);
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 5);
        ImGui::AlignTextToFramePadding();
        reportwidgets::colouredText("VA", badge.colour);
        if (ImGui::IsItemHovered()) WrappedTooltip(badge.tooltipText().c_str());
        reportwidgets::frameLastItem(badge.colour);
    }

    drawContextMenu();

    // This check comes after the top row is drawn, so the frame that finds the time passed draws
    // only that row.
    if (hideTimePassed(hideTime, now)) {
        SetVisible(false);
        return;
    }

    groups = sortGroupResults(report->messages);

    ImGui::SetCursorPos(start);
    ImGui::SetWindowFontScale(1.2f);
    const Touchdown_combined& combined = report->analysis.touchdown_combined;
    // e.g. 183.4 fpm and 1.456 G print "183 fpm / +1.46 G".
    centredText(format("%.0f fpm / %+.2f G", combined.fpm_agl.max, combined.g_vertical.max), colour::white);
    ImGui::SetWindowFontScale(1.0f);

    ImGui::SetWindowFontScale(1.6f);
    if (!report->messages.empty()) {
        const Verdict verdict = stabilityVerdict(groups);
        centredText(verdict.text, verdict.colour);
        reportwidgets::frameLastItem(verdict.colour);
    }
    ImGui::SetWindowFontScale(1.0f);

    if (!report->valid)
        centredText("INVALID HASH", colour::red,
                    "Did you try to modify the report file ? \n If not: please report this issue on discord.\n If so: "
                    "Why?");
    if (report->saveFailed) reportwidgets::notSavedLine();

    drawRequirementLines(*report);

    ImGui::SetCursorPosX(width * 0.5f - 100);
    if (ImGui::Button("SHOW MORE", ImVec2(200, 0))) {
        hide();
        DetailedReportWindow::Instance()->showLastPage(9999);
    }
    autoAdjustWindowHeight();
}

// A press moves the hide time ten hours out, beyond the 300-second limit, so the button is gone
// from the next frame on.
void ReportWindow::drawCountdown(float x, gw::UtcTime now) {
    const std::optional<long long> seconds = countdownSeconds(hideTime, now);
    if (!seconds) return;
    ImGui::SameLine(x, -1);
    // The label changes every second; the ID after "###" does not.
    if (ImGui::Button(format("%s %lld###countdown", kEyeSlashIcon, *seconds).c_str()))
        hideTime = gw::utcNow() + kCountdownHold;
}

void ReportWindow::drawContextMenu() {
    if (!ImGui::BeginPopupContextWindow()) return;
    GeneralConfig* settings = GeneralConfig::Instance();
    if (ImGui::Button("Save window position")) {
        settings->shortReportPos = GetCurrentWindowGeometry();
        settings->save();
        ImGui::CloseCurrentPopup();
    }
    // show(99999) both places the window at its default and moves the hide time over 27 hours out,
    // past the countdown's limit.
    if (ImGui::Button("Reset window position (center top)")) {
        settings->shortReportPos.reset();
        settings->save();
        show(99999);
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void ReportWindow::drawRequirementLines(const Report& report) {
    if (!groups.errorGroups.empty()) {
        ImGui::Separator();
        // Error groups come first, each with its evaluation error as the tooltip.
        for (const RequirementGroupResult& group : groups.errorGroups)
            centredText("[ERROR] " + group.name, colour::red, group.error);
    }
    ImGui::Separator();
    auto drawList = [](const std::vector<RequirementGroupResult>& list, const ImVec4& colour) {
        if (list.empty()) return;
        for (const RequirementGroupResult& group : list)
            centredText(upperCase(group.name), colour,
                        group.description.empty() ? "no description available" : group.description);
        ImGui::Separator();
    };
    // Types 2, 1 and 0 in turn, so Warning, then Caution, then Info, each non-empty list followed
    // by a separator.
    for (int type = 2; type >= 0; --type) drawList(groups.failedGroups[type], requirementTypeColor(type));
    // A type the profile format does not know: listed in red, its line logged once.
    for (const RequirementGroupResult& group : groups.failedOtherType)
        if (logged.first(boost::uuids::to_string(report.analysis.id), std::to_string(group.type)) &&
            unknownTypeColorLines().allow())
            Log(ERROR, "Requirement type %d does not exist. (color)", group.type);
    drawList(groups.failedOtherType, colour::red);
}
