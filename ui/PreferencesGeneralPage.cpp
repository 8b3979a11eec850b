// The settings window's "General" tab: a copy of the general settings, the
// online mode and the virtual airline's repository, applied and saved together.
#include <algorithm>
#include <optional>
#include <string>

#include "core/OpenLink.h"
#include "core/Version.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "ui/Colours.h"
#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"
#include "ui/WidgetHelpers.h"

using namespace prefs;

namespace {

// The hide-time slider's right end, which stands for "never".
constexpr int kHideTimeNever = 120;
// What a hide time at the slider's right end is stored as; applyGeneralSettings converts it before
// saving.
constexpr int kHideTimeStoredNever = 9999;

// A missing version is shown as "0.0.0".
std::string versionText(const std::optional<semver::version>& version) {
    return version ? version->to_string() : "0.0.0";
}

}  // namespace

void PreferencesWindow::drawGeneralWindow() {
    GeneralConfig* live = GeneralConfig::Instance();
    // Leaves 80 pixels of the window's height below the child for the separator and the Apply bar
    // drawn after EndChild.
    ImGui::BeginChild("ChildGeneral", ImVec2(0, ImGui::GetWindowHeight() - 80));
    drawUpdateNotice();
    ImGui::NewLine();

    if (collapsingHeader("Features", ImGuiTreeNodeFlags_DefaultOpen)) {
        checkbox("Runway units in ft", &generalCopy.rwyDimensionsInFt);
        checkbox("Approach monitor (beta)", &generalCopy.approachMonitorEnabled);
        HelpMarker(
            "Shows a window below 1500ft AGL until 50ft AGL where you can see if you are STABLE or not.\nHowever, "
            "for technical reasons it may not show all requirements.\n\nYou can always open the window manually "
            "via 'Plugins -> Glideward");
        checkbox("Touchdown indicator (beta)", &generalCopy.touchdownIndicatorEnabled);
        HelpMarker(
            "A small window just after touchdown which shows landing rate and vertical acceleration.\n(Just in "
            "case you don't want to wait for the full report)");
        ImGui::NewLine();
    }

    if (collapsingHeader("Report", ImGuiTreeNodeFlags_DefaultOpen)) {
        checkbox("Auto-save reports", &generalCopy.reportAutoSave);
        HelpMarker(
            "Saves the reports on your PC.\n\nTo see old reports, open the detailed report window and press the "
            "load button on the top left.");
        drawReportChoice();
        // The hide-time slider is offered only while reports are shown automatically.
        if (generalCopy.reportShowMode != 0) drawHideTimeSlider();
        ImGui::NewLine();
    }

    if (collapsingHeader("Virtual airline")) drawVirtualAirline();

    if (collapsingHeader("Other")) {
        // Online mode is edited in its own field, because it is set through set_onlineMode on
        // apply. generalPageChanged compares it separately.
        checkbox("Online mode", &onlineModeEdit);
        HelpMarker("Enables download of:\n -Aircraft profiles\n -Requirement templates \n -Update available info");
        drawOnlineStateIcon();
        checkbox("Send anonymous usage data", &generalCopy.anonymousUsageData);
        const std::string usageHelp =
            std::string("Sends the report to my server.\nNo personal information will be sent!\nThese information "
                        "will help creating and improving aircraft profiles and Glideward itself. Thanks!\n\nIf "
                        "you have any questions, feel free to contact me on Discord or Mail: ") +
            GW_CONTACT_ADDRESS;
        HelpMarker(usageHelp.c_str());
        checkbox("Show startup screen", &generalCopy.showSplashScreen);
        HelpMarker("Shows a small loading screen after launching X-Plane\nIt will also show you if there is an "
                   "update available");
        checkbox("Load old reports on startup", &generalCopy.loadOldReports);
        HelpMarker(
            "When enabled, old reports will be loaded and visible in the 'Detailed report' window.\nIf disabled, "
            "you can still load old report manually in this window");
        ImGui::NewLine();
    }
    ImGui::EndChild();

    ImGui::Separator();
    const bool changed = generalPageChanged();
    if (changed) ImGui::PushStyleColor(ImGuiCol_Button, kUnsavedRed);
    const bool apply = button("\uf0c7 Apply + Save", ImVec2(200, 0));
    if (changed) ImGui::PopStyleColor();
    if (apply) applyGeneralSettings();
    if (live->devMode) {
        ImGui::SameLine();
        // Rereads the settings file into the live settings before updateGCContent, replacing the
        // live values without saving the page's edits.
        if (button("Load")) {
            live->load();
            updateGCContent();
        }
    }
    if (generalSaveFailed) ImGui::TextColored(colour::orange, "The settings could not be saved. See log for details");
}

void PreferencesWindow::drawUpdateNotice() {
    OnlineInfo* product = OnlineInfo::Instance();
    // Has three states: no value means nothing is known, true means an update exists, false means
    // this version is current.
    const std::optional<bool> update = product->updateAvailable();
    if (!update) {
        ImGui::TextColored(colour::grey, "No update information available");
    } else if (*update) {
        ImGui::TextColored(colour::orange, "Update available!");
        if (button("Go to download page (opens browser)")) openLink(product->update_link.c_str());
    } else {
        ImGui::TextColored(colour::green, "Glideward is up to date!");
    }
}

void PreferencesWindow::drawReportChoice() {
    // Derived each frame from the copy. Mode 0 gives Never (0); otherwise shortReportEnabled picks
    // 1, or else 2. For example, mode 3 with short reports off gives 2.
    autoShowChoice = generalCopy.reportShowMode == 0 ? 0 : generalCopy.shortReportEnabled ? 1 : 2;
    // A report kind chosen from "Never" starts at "below taxi speed".
    if (generalCopy.reportShowMode == 0) generalCopy.reportShowMode = 1;

    ImGui::TextUnformatted("auto-show:");
    HelpMarker(
        "Select if you want to see an report after landing and when it shows up\nShort report: Only shows "
        "landing rate and cautions/warnings\nDetailed reports: Shows a _lot_ more information.\n\nYou can open "
        "the reports manually by going to Plugins->Glideward->Reports");
    radioButton("Never", &autoShowChoice, 0);
    ImGui::SameLine();
    radioButton("Short report##123", &autoShowChoice, 1);
    ImGui::SameLine();
    // Remembered so the "when" combo lines up at the same x on whichever row it sits.
    const float afterShortReport = ImGui::GetCursorPosX();
    ImGui::NewLine();

    // When Short is chosen, the combo sits on the Short row and the Detailed button moves below
    // it. Otherwise Detailed comes first on the second row and the combo follows it there.
    if (autoShowChoice != 1) {
        radioButton("Detailed report##1", &autoShowChoice, 2);
        if (autoShowChoice == 0) {
            // Choosing Never stores mode 0 again, undoing the default set above. The combo is then
            // not drawn.
            generalCopy.reportShowMode = 0;
            return;
        }
    }

    // On the line of the chosen report kind.
    static const char* const kShowModes[] = {"below taxi speed", "runway vacated", "at gate"};
    // Rounded down to a whole pixel, 50 past the end of the Short button.
    ImGui::SameLine(static_cast<float>(static_cast<int>(afterShortReport + 50)));
    ImGui::TextUnformatted(" when ");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150);
    // Maps modes 1 to 3 onto the names 0 to 2. An out-of-range stored value shows the nearest end;
    // for example, 7 shows "at gate" and 0 shows "below taxi speed".
    const int preview = std::min(std::max(generalCopy.reportShowMode - 1, 0), 2);
    if (beginCombo("##123", kShowModes[preview])) {
        for (int mode = 1; mode <= 3; ++mode) {
            const bool current = generalCopy.reportShowMode == mode;
            if (selectable(kShowModes[mode - 1], current)) generalCopy.reportShowMode = mode;
            if (current) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    HelpMarker(
        "Select when to show the report:\nBelow taxi speed: Shows report as soon as it's ready.\nRunway vacated: "
        "When clear of the landing runway\nAt gate: Not moving and engines OFF");

    if (autoShowChoice == 1) radioButton("Detailed report##2", &autoShowChoice, 2);
    // Only choice 1 enables the short report, so Detailed (2) stores false.
    generalCopy.shortReportEnabled = autoShowChoice == 1;
}

void PreferencesWindow::drawHideTimeSlider() {
    ImGui::NewLine();
    ImGui::TextUnformatted("Auto-hide report after");
    ImGui::SetNextItemWidth(200);
    // Any value of 120 or more is shown as "never", including the stored 9999. Values 3 to 119 are
    // shown in seconds.
    sliderInt("##autoHideSlider", &generalCopy.reportHideTime, 3, kHideTimeNever,
                     generalCopy.reportHideTime > kHideTimeNever - 1 ? "never" : "%d s");
    HelpMarker(
        "Time in seconds you want to see the report \n You can always see the report again via the menu\n "
        "Plugins->Glideward->Report");
}

void PreferencesWindow::drawVirtualAirline() {
    GeneralConfig* live = GeneralConfig::Instance();
    // The reset button is offered only while at least one window position is saved.
    if (live->shortReportPos || live->detailedReportPos || live->approachMonitorPos || live->touchdownIndicatorPos) {
        const bool reset = ImGui::ButtonTooltip("Reset window positions",
                                                "Rresets all window positions\nTakes effect with the next window opening");
        noteControl("Reset window positions");
        if (reset) resetWindowPositions();
        ImGui::NewLine();
        ImGui::Separator();
        ImGui::NewLine();
    }

    const std::string userID = live->getUserIDString();
    ImGui::Text("User-ID: %s", userID.c_str());
    HelpMarker("You might be required to enter this user-ID into your VA interface.");
    ImGui::SameLine();
    // Copies the same user-ID text shown above.
    if (button("\uf0c5###copyUserID")) ImGui::SetClipboardText(userID.c_str());

    ImGui::TextUnformatted("Virtual Airline:");
    HelpMarker(
        "Let's you use virtual airline specefic aircraft profils and sends reports directly to your VA.\nYour VA "
        "does not support Glideward yet? Have a look in the Wiki for instructions!");
    // The repository is edited in its own field and reaches the settings only on apply, as the
    // notice below says.
    inputText("##vaRepository", vaRepositoryEdit, kLongField, 300);
    if (VAInfo::Instance()->isOnline()) {
        ImGui::SameLine();
        ImGui::TextColored(colour::green, "OK");
    } else if (!live->get_va_github().empty()) {
        ImGui::TextColored(colour::orange, "NOT FOUND");
    }
    if (treeNode("VA details")) {
        drawVirtualAirlineDetails();
        ImGui::TreePop();
    }
    if (vaRepositoryEdit != live->get_va_github())
        ImGui::TextColored(colour::orange, "'Apply + Save' for changes to take effect");
    ImGui::NewLine();
}

void PreferencesWindow::drawVirtualAirlineDetails() {
    VAInfo* airline = VAInfo::Instance();
    if (airline->isOnline()) {
        ImGui::Text("Min Version: %s", versionText(airline->version).c_str());
        const Report_server server = airline->getReportServer();
        ImGui::Text("Report Server: %d", server.enabled ? 1 : 0);
        if (server.enabled) {
            ImGui::SameLine();
            ImGui::Text(" Host:'%s' Target : '%s'", server.host.c_str(), server.target.c_str());
        }
        ImGui::Text("Use VA profiles: %d; Revert to default: %d", airline->use_custom ? 1 : 0,
                    airline->revert_to_default ? 1 : 0);
    } else if (airline->updateAvailable().value_or(false)) {
        ImGui::TextColored(colour::orange, "Please update Glideward!");
        ImGui::TextUnformatted("You virtual airline requires a newer version of Glideward.");
        ImGui::Text("Version installed: %s\nVersion required: %s or newer", plugin_version.to_string().c_str(),
                    versionText(airline->version).c_str());
    } else if (GeneralConfig::Instance()->get_va_github().empty()) {
        ImGui::TextColored(colour::orange, "Please enter VA name");
    } else {
        ImGui::TextColored(colour::orange, "VA not found");
    }
}

void PreferencesWindow::drawOnlineStateIcon() {
    OnlineInfo* product = OnlineInfo::Instance();
    ImGui::SameLine();
    // The icon has three states: online mode off, online and connected, or online mode on but
    // disconnected. The disconnected state's tooltip mentions an update when one is known.
    if (!GeneralConfig::Instance()->get_onlineMode()) {
        ImGui::TextUnformatted("\uf127");
        if (ImGui::IsItemHovered()) WrappedTooltip("Disconnected.\nActivate online mode and press save");
    } else if (product->isOnline()) {
        ImGui::TextColored(colour::green, "\uf0c1");
        if (ImGui::IsItemHovered()) WrappedTooltip("Online features active");
    } else {
        ImGui::TextColored(colour::orange, "\uf127");
        if (ImGui::IsItemHovered())
            WrappedTooltip(product->updateAvailable().value_or(false)
                               ? "Disconnected. Update available!\nPlease update Glideward to use all available "
                                 "features."
                               : "Disconnected. Check log for details\nGoto Plugins->Glideward->Debug");
    }
}

bool PreferencesWindow::generalPageChanged() const {
    const GeneralConfig* live = GeneralConfig::Instance();
    // compare returning false means the copy differs. The two separately edited fields also count
    // as changes.
    return !generalCopy.compare(*live) || onlineModeEdit != live->get_onlineMode() ||
           vaRepositoryEdit != live->get_va_github();
}

void PreferencesWindow::applyGeneralSettings() {
    // A slider at its right end becomes the stored "never". For example, 120 becomes 9999, while
    // 119 stays 119 seconds.
    if (generalCopy.reportHideTime > kHideTimeNever - 1) generalCopy.reportHideTime = kHideTimeStoredNever;
    GeneralConfig* live = GeneralConfig::Instance();
    // The windows save their positions themselves, also while this window
    // is open: the copy takes them as they are now.
    generalCopy.shortReportPos = live->shortReportPos;
    generalCopy.detailedReportPos = live->detailedReportPos;
    generalCopy.approachMonitorPos = live->approachMonitorPos;
    generalCopy.touchdownIndicatorPos = live->touchdownIndicatorPos;
    *live = generalCopy;
    live->set_onlineMode(onlineModeEdit);
    *VAInfo::Instance() = VAInfo();
    live->set_va_github(vaRepositoryEdit);
    // updateGCContent runs only after a successful save.
    if (live->save()) {
        updateGCContent();
        return;
    }
    // The file stays as it was (a locked file, a full disk): the live settings
    // follow the file again, and the copy keeps the pilot's edits, still
    // marked as unsaved.
    live->load();
    generalSaveFailed = true;
}

void PreferencesWindow::resetWindowPositions() {
    GeneralConfig* live = GeneralConfig::Instance();
    // Both the live settings and the copy are cleared, so they agree on the positions and applying
    // afterwards keeps them cleared.
    for (GeneralConfig* settings : {live, &generalCopy}) {
        settings->shortReportPos.reset();
        settings->detailedReportPos.reset();
        settings->approachMonitorPos.reset();
        settings->touchdownIndicatorPos.reset();
    }
    // A failed save shows the same notice as Apply. The live settings are not reloaded here, so
    // the positions stay cleared in memory.
    if (!live->save()) generalSaveFailed = true;
}
