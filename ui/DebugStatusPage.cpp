// The debug window's status page: the live state of the components, read
// through their guards and copies.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ApproachMonitor.h"
#include "analysis/Phase.h"
#include "analysis/Recorder.h"
#include "analysis/TouchdownIndicator.h"
#include "core/Clock.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "core/Version.h"
#include "navdata/EarthNav.h"
#include "online/ManagedSendHTTP.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/AircraftConfig.h"
#include "rules/RequirementGroup.h"
#include "ui/DebugTexts.h"
#include "ui/DebugWindow.h"
#include "ui/HUDWindow.h"
#include "ui/TouchdownIndicatorWindow.h"
#include "ui/WidgetHelpers.h"

namespace {
// The search's node is built every frame while it is open.
gw::RepeatableLine searchErrorLines{10, gw::RepeatableLine::kMinute, ERROR, "Sear airports exception"};

// Kept for the process lifetime, across re-enables: the airport search field
// (8 characters and the terminator).
char buf2[9] = "";

// "%f" gives six digits after the point, so 12.5 becomes "12.500000"; snprintf cuts the text at
// the buffer's size and always ends it with a terminator.
std::string sixDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// "NONE" when EarthNav has no onRunway value; otherwise the runway's begin name and the airport
// ICAO, then the centerline and threshold fields in metres, each line ended by "\n\r".
std::string runwayText() {
    const std::optional<OnRunway>& on = EarthNav::Instance()->onRunway;
    if (!on) return "On runway:  NONE \n\r";
    return "On runway: Rwy " + on->runway.begin.name + " @ " + on->airport.icao + "\n\r" +
           "CTE      = " + sixDecimals(on->centerline) + " m\n\r" + "ATD      = " + sixDecimals(on->threshold) +
           " m\n\r";
}

// Tree node of a source's report server.
void serverNode(const char* label, const OnlineInfoBase& source) {
    // TreeNode returns false while the node is collapsed and pushes nothing then, so TreePop must
    // be reached only on the open path.
    if (!ImGui::TreeNode(label)) return;
    const Report_server server = source.getReportServer();
    ImGui::Text("Is online: %d", source.isOnline() ? 1 : 0);
    ImGui::Text("Enabled: %d", server.enabled ? 1 : 0);
    // Host, target, source type and the version limits are shown only for an enabled server.
    if (server.enabled) {
        ImGui::Text("Host:'%s' Target: '%s' Type: %s", server.host.c_str(), server.target.c_str(),
                    server.OnlineSource_string().c_str());
        ImGui::Text("Min version: %s\nMax version: %s", server.min.to_string().c_str(),
                    server.max.to_string().c_str());
    }
    ImGui::TreePop();
}

// Tree node of the profile a source downloaded last.
void downloadedProfileNode(const char* label, const OnlineInfoBase& source) {
    if (!ImGui::TreeNode(label)) return;
    // Only NoAcException is caught here, shown as "Not available"; any other error leaves through
    // the open node, and buildTab pops it.
    try {
        ImGui::TextUnformatted(gw::jsonFileText(source.getDownloadedAC().to_json()).c_str());
    } catch (const NoAcException&) {
        ImGui::TextUnformatted("Not available");
    }
    ImGui::TreePop();
}

}  // namespace

// With a disabled profile the page is a single line. Otherwise the sections follow in this order,
// and an exception from any of them ends the page for this frame in buildTab.
void DebugWindow::buildStatusPage() {
    AircraftConfig* profile = AircraftConfig::Instance();
    if (!profile->enabled) {
        ImGui::TextUnformatted("Glideward deactivated for this aircraft.");
        return;
    }
    // The UTC stamp of now in microseconds, written in ISO extended form by isoExtendedUtc.
    ImGui::Text("posix_time_microsec: %s", isoExtendedUtc(gw::utcMicroseconds()).c_str());
    buildVersionLines();
    ImGui::Text("Phase = %s", Phase::getString(Phase::Instance()->get()));
    ImGui::Text("Target recording rate (time between frames): %f", Recorder::Instance()->getNextCallbackReturn());
    ImGui::Text("CheckHeight preselect: %d", profile->checkHeights.get_manual_preselect());
    buildNavigationLines();
    buildWindowStatus();
    buildApproachMonitorNode();
    buildProfileNodes();
    buildRequirementGroups();
    buildTouchdownLines();
    buildNetworkResults();
}

void DebugWindow::buildVersionLines() {
    OnlineInfo* official = OnlineInfo::Instance();
    // The plugin's version and the latest known version share one line. The latest is an optional
    // value, so it shows a placeholder when no info has been received.
    ImGui::Text("Plugin version = %s |", plugin_version.to_string().c_str());
    ImGui::SameLine();
    if (official->version)
        ImGui::Text("Latest version: %s", official->version->to_string().c_str());
    else
        ImGui::TextUnformatted("Latest version: - NO INFO AVAILABLE");
    AircraftConfig& profile = *AircraftConfig::Instance();
    // Whether the current profile matches the one downloaded from the official source and from the
    // VA source, as 1 or 0.
    ImGui::Text("Aircraft profile: Official = %d; VA = %d ", official->isDownloadedProfile(profile) ? 1 : 0,
                VAInfo::Instance()->isDownloadedProfile(profile) ? 1 : 0);
}

void DebugWindow::buildNavigationLines() {
    EarthNav* nav = EarthNav::Instance();
    ImGui::Separator();
    ImGui::Text("Airports found: %d", static_cast<int>(nav->airportCount()));
    ImGui::SameLine();
    // A click calls loadAptDat within this frame's build.
    if (ImGui::SmallButtonTooltip("Rescan airport files")) nav->loadAptDat();

    // The list is taken by value, and its count is part of the node's label.
    const std::vector<Apt_struct> nearby = nav->getNearbyApts();
    if (ImGui::TreeNode(("Nearby airports(" + std::to_string(nearby.size()) + ")").c_str())) {
        std::string codes;
        for (const Apt_struct& airport : nearby) codes += airport.icao + "\n";
        ImGui::TextUnformatted(codes.c_str());
        ImGui::TreePop();
    }

    if (ImGui::TreeNode("Search airports")) {
        try {
            // buf2 holds at most 8 characters and the terminator; the field keeps its text between
            // frames and re-enables.
            ImGui::InputText("ICAO", buf2, sizeof buf2);
            ImGui::SameLine();
            if (ImGui::Button("search")) {
                Log(DEBUG, "Search:%s;", buf2);
                // The search runs only on the click. The result is kept in searchedAirport, so it
                // keeps showing in later frames.
                searchedAirport = nav->findAirportByICAO(buf2);
            }
            ImGui::TextUnformatted(gw::jsonFileText(searchedAirport.to_json(true)).c_str());
        } catch (const std::exception& e) {
            if (searchErrorLines.allow()) Log(ERROR, "Sear airports exception: %s", e.what());
        }
        ImGui::TreePop();
    }

    ImGui::TextUnformatted(runwayText().c_str());

    ImGui::Separator();
    const std::vector<XPNavAid>& active = nav->onApproach;
    ImGui::Text("Nearby approaches: %d // Active: %d", static_cast<int>(nav->getNearbyNav().size()),
                static_cast<int>(active.size()));
    ImGui::SameLine();
    if (ImGui::SmallButtonTooltip("Rescan nav file")) nav->loadNavDat();
    int n = 1;
    for (const XPNavAid& navaid : active) {
        // The "##activeApproach" suffix and the running number give each node an ID of its own
        // when two navaids share a name; only the name is shown.
        const std::string label = navaid.name + "##activeApproach" + std::to_string(n++);
        if (!ImGui::TreeNode(label.c_str())) continue;
        ImGui::Text("%s, Type: %d ", navaid.ident.c_str(), navaid.type);
        if (navaid.type == 6) ImGui::Text("GS angle: %f", navaid.gs_angle);
        ImGui::TreePop();
    }
}

void DebugWindow::buildWindowStatus() {
    ImGui::Separator();
    if (!ImGui::TreeNode("Window status")) return;
    int left = 0, top = 0, right = 0, bottom = 0;
    // X-Plane's global desktop bounds; the same four variables are then reused for this window's
    // geometry.
    XPLMGetScreenBoundsGlobal(&left, &top, &right, &bottom);
    ImGui::Text("screenTop %d, screenRight %d", top, right);
    ImGui::Text("screenLeft %d, screenBottom %d", left, bottom);
    ImGui::TextUnformatted("");
    XPLMGetWindowGeometry(GetWindowId(), &left, &top, &right, &bottom);
    ImGui::Text("WindowTop %d, WindowRight %d", top, right);
    ImGui::Text("WindowLeft %d, WindowBottom %d", left, bottom);
    ImGui::Separator();
    // Whether the touchdown indicator window was opened by hand, as 1 or 0.
    ImGui::Text("TDWIN: manually opened %d", TouchdownIndicatorWindow::Instance()->openedByHand ? 1 : 0);
    ImGui::TreePop();
}

void DebugWindow::buildApproachMonitorNode() {
    if (!ImGui::TreeNode("Approach monitor")) return;
    ApproachMonitor* monitor = ApproachMonitor::Instance();
    // The button only sets the monitor's stopRequest flag.
    if (ImGui::SmallButtonTooltip("Restard Thread")) monitor->stopRequest = true;
    const HUDWindow* hud = HUDWindow::Instance();
    ImGui::Text("AppMon: manually opened %d, closed %d", hud->openedByHand ? 1 : 0, hud->closedByUser ? 1 : 0);
    ImGui::Text("AppMon: active %d", monitor->showHud ? 1 : 0);
    // The messages are a copy by value, so the loop draws a fixed list.
    const std::vector<ApproachMonitorMessage> messages = monitor->getMonitorMessages();
    ImGui::Text("Size: %d", static_cast<int>(messages.size()));
    for (const ApproachMonitorMessage& message : messages) ImGui::TextUnformatted(message.text.c_str());
    ImGui::TreePop();
}

void DebugWindow::buildProfileNodes() {
    // The official and the VA source each get a node for their report server and one for the
    // profile they last downloaded.
    serverNode("Debug server", *OnlineInfo::Instance());
    serverNode("VA server", *VAInfo::Instance());
    downloadedProfileNode("Official Profile", *OnlineInfo::Instance());
    downloadedProfileNode("VA Profile", *VAInfo::Instance());
    if (ImGui::TreeNode("Current profile")) {
        ImGui::TextUnformatted(gw::jsonFileText(AircraftConfig::Instance()->to_json()).c_str());
        ImGui::TreePop();
    }
}

void DebugWindow::buildRequirementGroups() {
    ImGui::Separator();
    std::vector<RequirementGroup>& groups = AircraftConfig::Instance()->requirementGroups;
    ImGui::Text("RequirementGroups: size: %d", static_cast<int>(groups.size()));
    int n = 1;
    for (RequirementGroup& group : groups) {
        // A group read from a file may hold no requirement at all: it still
        // needs a label of its own.
        const std::string number = std::to_string(n++);
        // The shown text and the ID are chosen apart. The third group, named "Flaps", shows
        // "Group: Flaps" with ID "###3". An unnamed third group without requirements shows nothing
        // with ID "###3". Any other group uses getGroupOrReqName whole, so that text is also its
        // ID.
        const std::string label = !group.getGroupName().empty() ? "Group: " + group.getGroupName() + "###" + number
                                  : group.requirements.empty()   ? "###" + number
                                                                 : group.getGroupOrReqName();
        if (!ImGui::TreeNode(label.c_str())) continue;
        drawSingleRequirementGroupDebugDropdown(group);
        ImGui::TreePop();
    }
}

void DebugWindow::drawSingleRequirementGroupDebugDropdown(RequirementGroup& group) {
    // Copies, so that the profile's own conditions keep their evaluation
    // state; taken under the profile lock, under which the monitor's worker
    // evaluates those conditions against a sample of its own.
    std::vector<Requirement> copies;
    {
        // The lock is held only while copying; the nodes are drawn after it is released.
        std::lock_guard<std::mutex> lock(profileMutex());
        copies.assign(group.requirements.begin(), group.requirements.end());
    }
    int n = 1;
    for (Requirement& copy : copies) {
        // The position after "###" is the ID, so requirements with the same name still get
        // separate nodes.
        const std::string label = copy.getName() + "###" + std::to_string(n++);
        if (!ImGui::TreeNode(label.c_str())) continue;
        // Each open node evaluates the copy's primary and secondary condition in every frame
        // through conditionLine.
        ImGui::Text("Primary Condition:%s", conditionLine(copy.primaryCondition).c_str());
        ImGui::Text("Secondary Condition:%s", conditionLine(copy.secondaryCondition).c_str());
        ImGui::TreePop();
    }
}

void DebugWindow::buildTouchdownLines() {
    ImGui::Separator();
    TouchdownIndicator* indicator = TouchdownIndicator::Instance();
    // A copy of the recorded touchdowns, one line each with its start, maxG and minFpm.
    const std::deque<TDI_Touchdown> touchdowns = indicator->getTouchdowns();
    ImGui::Text("Touchdown Indicator (%d):", static_cast<int>(touchdowns.size()));
    for (const TDI_Touchdown& touchdown : touchdowns)
        ImGui::Text("Time: %f / VG:%fg / FPM: %ffpm", touchdown.start, touchdown.maxG, touchdown.minFpm);
    // The touchdown in progress, also by value.
    const TDI_Touchdown current = indicator->getCurrentTouchdown();
    ImGui::Text("---\nTD:%f\nLO:%f\nVG:%f\nFPM:%f", current.start, current.liftoff, current.maxG, current.minFpm);
}

void DebugWindow::buildNetworkResults() {
    ImGui::Separator();
    if (!ImGui::TreeNode("HTTPS REC BUFFER")) return;
    // Copied under the queue's lock, drawn after it is released.
    const std::vector<std::pair<int, std::optional<std::string>>> results = ManagedSendHTTP::Instance()->resultsCopy();
    // Each result is a request ID with an optional text. The text passes through shownText, so the
    // whole user ID appears only in its shortened form; an empty result shows "- NONE -".
    for (const auto& [id, result] : results) {
        if (!ImGui::TreeNode(("ID: " + std::to_string(id)).c_str())) continue;
        ImGui::TextUnformatted(result ? shownText(*result).c_str() : "- NONE -");
        ImGui::TreePop();
    }
    // Closes the outer "HTTPS REC BUFFER" node after the ID nodes.
    ImGui::TreePop();
}
