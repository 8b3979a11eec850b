#include "ui/DetailedReportWindow.h"

#include <boost/uuid/uuid_io.hpp>
#include <chrono>
#include <exception>

#include "analysis/Recorder.h"
#include "core/GeneralConfig.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "imgui_internal.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "ui/ReportWidgets.h"
#include "ui/SharedIcons.h"
#include "ui/WidgetHelpers.h"
#include "ui/WindowInstances.h"

using namespace reportview;

namespace {

const char* const kLoadIcon = "\uf093";
const char* const kTrashIcon = "\uf1f8";
const char* const kSaveIcon = "\uf0c7";
const char* const kFirstIcon = "\uf100";
const char* const kPreviousIcon = "\uf104";
const char* const kNextIcon = "\uf105";
const char* const kLastIcon = "\uf101";
// Where the last button leads: with more than 1000 reports it stops at the 1000th.
constexpr int kLastButtonPage = 999;
constexpr int kLastPage = 9999;

int listedReports() { return static_cast<int>(Recorder::Instance()->reportCount()); }

// The listed report with this identifier has been saved: it no longer awaits
// a save that failed.
void markSaved(const boost::uuids::uuid& id) {
    Recorder::Instance()->withReport(id, [](Report& report) { report.saveFailed = false; });
}

// A navigation button, dimmed and without effect when `enabled` is false.
bool navigationButton(const char* label, bool enabled) {
    if (enabled) return ImGui::Button(label);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.5f);
    ImGui::Button(label);
    ImGui::PopStyleVar();
    return false;
}

}  // namespace

DetailedReportWindow* DetailedReportWindow::Instance() {
    return WindowInstance<DetailedReportWindow>::get(WndMode::Centered);
}

DetailedReportWindow::DetailedReportWindow(WndMode mode)
    : XPImgWindow(mode, WndStyle::Decorated, WndRect{0, 300, 600, 0}) {
    SetWindowTitle("Glideward: Detailed report");
    SetWindowResizingLimits(300, 400, 800, 2000);
}

void DetailedReportWindow::showPage(int n) { page = pageFor(page, n, listedReports()); }

void DetailedReportWindow::showLastPage(int seconds) {
    if (!GetVisible()) {
        // Near the top right corner of the screen.
        placeSavedOrDefault(GeneralConfig::Instance()->detailedReportPos, [](const ScreenBounds& s) {
            return WndRect{s.right - 400, s.top - 100, s.right - 50, s.top - 900};
        });
    }
    hideTime = gw::utcNow() + std::chrono::seconds(seconds);
    SetVisible(true);
    showPage(kLastPage);
}

void DetailedReportWindow::buildInterface() {
    try {
        const gw::UtcTime now = gw::utcNow();
        if (hideTimePassed(hideTime, now)) {
            SetVisible(false);
            return;
        }
        feet = GeneralConfig::Instance()->rwyDimensionsInFt;
        toolbarItems = 0;

        // A copy of the shown report. Only this thread shortens or reorders
        // the list, so the page counted stays listed until it is copied; what
        // the toolbar changes in the list shows from the next frame.
        std::optional<Report> shown;
        const int count = listedReports();
        if (count > 0) {
            if (jumpToLast) page = kLastPage;
            jumpToLast = false;
            page = pageFor(page, page, count);
            shown = Recorder::Instance()->reportCopy(static_cast<std::size_t>(page));
        }
        const Toolbar toolbar = drawToolbarButtons(count, shown && shown->saveFailed);
        if (!shown) {
            nextToolbarItem();
            ImGui::TextUnformatted("No report available");
            jumpToLast = true;
            return;
        }
        shownId = boost::uuids::to_string(shown->analysis.id);

        drawNavigation(count);
        drawCountdown(now);
        if (GeneralConfig::Instance()->devMode) {
            nextToolbarItem();
            ImGui::Checkbox("Raw", &rawView);
        }
        ImGui::Separator();
        drawScrollingPage(*shown, toolbar.savePressed);
    } catch (const std::exception& e) {
        if (logged.first(shownId, e.what())) Log(ERROR, "DetailedReportWindow: Could not build interface: %s", e.what());
    }
}

DetailedReportWindow::Toolbar DetailedReportWindow::drawToolbarButtons(int count, bool shownSaveFailed) {
    const GeneralConfig* settings = GeneralConfig::Instance();
    Toolbar toolbar;
    if (!(settings->loadOldReports && !settings->devMode && count > 0)) {
        nextToolbarItem();
        // The store takes the recorder's lock itself: none is held here.
        if (ImGui::ButtonTooltip(kLoadIcon, "Load old reports")) Recorder::Instance()->loadOldReports();
    }
    if (count > 0 && settings->devMode) {
        nextToolbarItem();
        if (ImGui::ButtonTooltip(kTrashIcon, "Hide all reports")) Recorder::Instance()->clearReports();
    }
    // A report whose automatic save failed offers saving it until a save succeeds.
    if (count > 0 && (!settings->reportAutoSave || settings->devMode || shownSaveFailed)) {
        nextToolbarItem();
        toolbar.savePressed = ImGui::ButtonTooltip(kSaveIcon, "Save this report locally");
    }
    return toolbar;
}

void DetailedReportWindow::nextToolbarItem() {
    if (toolbarItems++ > 0) ImGui::SameLine(0, -1);
}

void DetailedReportWindow::drawNavigation(int count) {
    const bool back = page > 0;
    const bool forward = page < count - 1;
    nextToolbarItem();
    if (navigationButton(kFirstIcon, back)) showPage(0);
    nextToolbarItem();
    if (navigationButton(kPreviousIcon, back)) showPage(page - 1);
    nextToolbarItem();
    ImGui::AlignTextToFramePadding();
    ImGui::Text("%d / %d", page + 1, count);
    nextToolbarItem();
    if (navigationButton(kNextIcon, forward)) showPage(page + 1);
    nextToolbarItem();
    if (navigationButton(kLastIcon, forward)) showPage(kLastButtonPage);
}

void DetailedReportWindow::drawCountdown(gw::UtcTime now) {
    const std::optional<long long> seconds = countdownSeconds(hideTime, now);
    if (!seconds) return;
    const std::string text = format("%s %lld s", kEyeSlashIcon, *seconds);
    ImGui::SameLine(ImGui::GetWindowWidth() - ImGui::CalcTextSize(text.c_str()).x - 20, -1);
    // The label changes every second; the ID after "###" does not.
    if (ImGui::Button((text + "###countdown").c_str())) hideTime = gw::utcNow() + kCountdownHold;
}

void DetailedReportWindow::drawScrollingPage(Report& report, bool savePressed) {
    ImGui::BeginChild("Scrolling", ImVec2(0, 0), false, 0);
    try {
        drawContextMenu(report.analysis.id);
        if (report.saveFailed) reportwidgets::notSavedLine();
        if (rawView) {
            nlohmann::ordered_json document = report.to_json();
            // The user ID is the key to the pilot's reports: shown shortened, as in the log.
            if (document.contains("userID")) document["userID"] = GeneralConfig::Instance()->getUserIDLogString();
            ImGui::TextUnformatted(gw::jsonFileText(document).c_str());
        } else {
            drawPage(report);
        }
        // A copy of the listed report: its file is the same.
        if (savePressed && report.save()) markSaved(report.analysis.id);
    } catch (const std::exception& e) {
        // Close whatever the page left open, so that the region ends cleanly.
        ImGui::ErrorCheckEndWindowRecover(nullptr);
        if (logged.first(shownId, e.what())) Log(ERROR, "Coult not draw detailedReportWindow: %s", e.what());
        ImGui::TextWrapped("Error drawing window: %s", e.what());
    }
    ImGui::Separator();
    ImGui::EndChild();
}

void DetailedReportWindow::drawContextMenu(const boost::uuids::uuid& shownReport) {
    if (!ImGui::BeginPopupContextWindow()) return;
    GeneralConfig* settings = GeneralConfig::Instance();
    if (ImGui::Button("Save window position")) {
        settings->detailedReportPos = GetCurrentWindowGeometry();
        settings->save();
        ImGui::CloseCurrentPopup();
    }
    if (ImGui::Button("Reset window position (top right)")) {
        settings->detailedReportPos.reset();
        settings->save();
        ImGui::CloseCurrentPopup();
    }
    if (settings->devMode) {
        ImGui::Separator();
        if (ImGui::Button("Send to official server")) {
            ImGui::CloseCurrentPopup();
            sendReport(shownReport, OnlineInfo::Instance()->getReportServer());
        }
        if (ImGui::Button("Send to VA server")) {
            ImGui::CloseCurrentPopup();
            sendReport(shownReport, VAInfo::Instance()->getReportServer());
        }
    }
    ImGui::EndPopup();
}

void DetailedReportWindow::sendReport(const boost::uuids::uuid& id, const Report_server& server) {
    // The frame drew a copy; the upload acts on the listed report, found again
    // by its identifier. The lock is held to mark and copy it only: the body
    // is built and the request filed outside it.
    std::optional<Report> listed;
    Recorder::Instance()->withReport(id, [&](Report& report) {
        if (server.enabled && server.source == VIRTUALAIRLINE)
            report.serverStatus = nlohmann::ordered_json{{"received", "pending"}};
        listed = report;
    });
    if (!listed) {
        Log(DEBUG, "Report %s not sent: it is no longer listed", boost::uuids::to_string(id).c_str());
        return;
    }
    listed->sendToServer(server);
}
