// The settings window's "Aircraft" tab: a copy of the current aircraft's
// profile, where it came from, its downloads and the bar that applies,
// discards or resets it.
#include <mutex>
#include <string>

#include "core/GeneralConfig.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "ui/Colours.h"
#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"
#include "ui/WidgetHelpers.h"

using namespace prefs;

void PreferencesWindow::drawAircraftWindow() {
    // Leaves 80 pixels of the window's height below the child for the separator and the bottom bar
    // drawn after EndChild, so the bar stays visible while the settings scroll.
    ImGui::BeginChild("ChildAircraft", ImVec2(0, ImGui::GetWindowHeight() - 80));
    const std::string title = aircraftCopy.getICAO() + " by " + aircraftCopy.getAuthor();
    checkbox(title.c_str(), &aircraftCopy.enabled);
    HelpMarker("Enable / Disable Glideward for this aircraft");
    ImGui::Separator();
    // A disabled profile hides every other setting, but the bottom bar is still drawn, so the
    // change can be applied.
    if (!aircraftCopy.enabled) {
        ImGui::TextUnformatted("Glideward disabled for this aircraft.");
    } else {
        checkbox("auto-update", &aircraftCopy.autoUpdate);
        HelpMarker(
            "Automatically tries to update to the latest aircraft-profile\nwhen loading an aircraft.\n\n!! WARNING "
            "!! Custom settings will be overwritten without confirmation!");
        drawProfileSourceLines();
        ImGui::NewLine();
        inputInteger("taxi speed", aircraftCopy.taxiSpeed, kLongField, 50);
        HelpMarker(
            "Normal maximum taxi speed in kn.\n\r When reaching this speed during rollout, analysis ends \n\r\n\r "
            "Recommended: \n\r Commercial Aircraft: 30 kn \n\r General Aviation: 15 kn");
        if (collapsingHeader("Check heights", ImGuiTreeNodeFlags_DefaultOpen)) drawCheckHeights();
        ImGui::NewLine();
        if (collapsingHeader("Requirements", ImGuiTreeNodeFlags_DefaultOpen)) drawRequirementsSection();
    }
    ImGui::EndChild();
    ImGui::Separator();
    drawAircraftBottomBar();
}

void PreferencesWindow::drawProfileSourceLines() {
    // While a download into the copy is pending, neither source line is shown; the early return
    // skips both.
    if (aircraftCopy.downloadPending) {
        ImGui::TextUnformatted("Downloading...");
        HelpMarker(
            "If this message does not disappear, try to close and open this window again.\nIf the issue "
            "persists, have a look at the debug log and report the problem on Discord. Thanks!");
        return;
    }
    drawOfficialSourceLine();
    drawAirlineSourceLine();
}

void PreferencesWindow::drawDownloadedProfileLine(const char* source) {
    ImGui::TextColored(colour::green, "%s", source);
    // The reminder shows only while the copy differs from the live profile, for example after a
    // download into the copy that has not been applied yet.
    if (aircraftCopy == *AircraftConfig::Instance()) return;
    ImGui::SameLine();
    ImGui::TextColored(colour::orange, "Don't forget to save changes!");
}

void PreferencesWindow::drawOfficialSourceLine() {
    OnlineInfo* product = OnlineInfo::Instance();
    // The checks run from most to least specific. A profile already downloaded wins over
    // "unavailable", which wins over the download button. The two offline texts tell apart online
    // mode on but the server unreachable, and online mode off.
    if (product->isDownloadedProfile(aircraftCopy)) {
        drawDownloadedProfileLine("Using official aircraft profile.");
    } else if (aircraftCopy.officialUnavailable) {
        ImGui::TextUnformatted("No official online profile available");
        HelpMarker(
            "Looks like there is no config available for this aicraft (yet).\nGlideward will work "
            "nontheless!\n\nIf you want to help creating a profile, feel free to join the Glideward Discord :)");
    } else if (product->isOnline()) {
        // Differs from the VA download below only in its second argument. It writes into the copy,
        // not into the live profile.
        if (button("\uf381 download official profile", ImVec2(200, 0))) aircraftCopy.download(false, true);
        if (ImGui::IsItemHovered()) WrappedTooltip("Download recommended aircraft profile from Glideward server");
    } else if (GeneralConfig::Instance()->get_onlineMode()) {
        ImGui::TextColored(colour::orange, "Offline");
        HelpMarker("There seems to be an issue contacting the required server. See log for details");
    } else {
        ImGui::TextColored(colour::orange, "Offline mode");
        HelpMarker("Enable 'Online Mode' in the general settings to download aircraft configs.");
    }
}

void PreferencesWindow::drawAirlineSourceLine() {
    VAInfo* airline = VAInfo::Instance();
    // The VA line appears only when a repository user is set and the VA uses custom profiles.
    if (airline->github_user().empty() || !airline->use_custom) return;
    if (airline->isDownloadedProfile(aircraftCopy)) {
        drawDownloadedProfileLine("Using VA aircraft profile.");
    } else if (aircraftCopy.vaUnavailable) {
        ImGui::TextUnformatted("No VA aircraft profile available");
        HelpMarker("Looks like your VA does not provide a profile for this aircraft.");
    } else if (airline->isOnline()) {
        if (button("\uf381 download VA profile", ImVec2(200, 0))) aircraftCopy.download(false, false);
        if (ImGui::IsItemHovered()) WrappedTooltip("Download aircraft profile from VA server");
    } else {
        ImGui::TextColored(colour::orange, "VA not connected");
        HelpMarker("There seems to be an issue contacting the required server. See log for details");
    }
}

void PreferencesWindow::drawAircraftBottomBar() {
    AircraftConfig* live = AircraftConfig::Instance();
    // Drives both the red Apply button and the choice between Discard and reset.
    const bool changed = aircraftCopy != *live;
    if (changed) ImGui::PushStyleColor(ImGuiCol_Button, kUnsavedRed);
    const bool apply = button("\uf0c7 Apply + Save", ImVec2(200, 0));
    if (changed) ImGui::PopStyleColor();
    // Returning skips the rest of the bar for this frame. It is drawn again on the next frame
    // against the applied profile.
    if (apply) {
        applyAircraftProfile();
        return;
    }
    ImGui::SameLine();
    if (changed) {
        if (button("Discard", ImVec2(100, 0))) {
            {
                // The lock is held while reading the live profile, as applyAircraftProfile holds
                // it while writing it.
                std::lock_guard<std::mutex> lock(profileMutex());
                aircraftCopy = *live;
            }
            aircraftNotice = AircraftNotice::None;
            // The requirement list is rebuilt, because the copy's requirement groups may have
            // changed with it.
            rescanRequirementList();
        }
    } else if (button("reset")) {
        // Only the copy is reset, to a fresh profile for the same aircraft with its default
        // content. The live profile changes only on Apply, and the bar then shows the page as
        // changed.
        aircraftCopy = AircraftConfig(live->getICAO(), live->getAuthor(), false);
        aircraftCopy.loadDefaultProfile(false);
        rescanRequirementList();
    }
    if (GeneralConfig::Instance()->devMode) {
        ImGui::SameLine();
        if (button("Load")) updateACContent();
    }
    // Warns when auto-update is on but the copy matches neither a downloaded official nor a
    // downloaded VA profile. The next update would overwrite these custom settings.
    if (aircraftCopy.autoUpdate && !OnlineInfo::Instance()->isDownloadedProfile(aircraftCopy) &&
        !VAInfo::Instance()->isDownloadedProfile(aircraftCopy)) {
        ImGui::SameLine();
        ImGui::TextColored(colour::orange, "\uf071");
        ImGui::SameLine();
        ImGui::TextUnformatted("CAUTION: Auto-updated enabled!");
        HelpMarker(
            "Auto-update enabled for this aicraft!\nIf there is an online-config available\nit will update and "
            "override this aircraft config\n\nTurn off if you have a custom aircraft-config!");
    }
    if (aircraftNotice == AircraftNotice::SaveFailed)
        ImGui::TextColored(colour::orange, "The aircraft profile could not be saved. See log for details");
    if (aircraftNotice == AircraftNotice::EditDropped)
        ImGui::TextColored(colour::orange, "The requirement edit was not applied: the aircraft profile changed meanwhile.");
}

void PreferencesWindow::applyAircraftProfile() {
    AircraftConfig* live = AircraftConfig::Instance();
    bool saved = false;
    {
        std::lock_guard<std::mutex> lock(profileMutex());
        // A download the window's copy is still taking over is not carried
        // into the profile (its take-over stays with the copy): the pilot's
        // rules end it, and it leaves no download pending.
        const bool copyTakingOver = aircraftCopy.takeOverRunning();
        *live = aircraftCopy;
        if (copyTakingOver) live->downloadPending = false;
        // Saving and reloading happen under the same lock, so other users of profileMutex never
        // see a live profile that disagrees with the file after a failed save.
        saved = live->save();
        if (!saved) live->load();
    }
    if (saved) {
        // updateACContent runs only after a successful save. On failure the copy is left alone.
        updateACContent();
        return;
    }
    // The file stays as it was (a locked file, a full disk): the live profile
    // follows the file again, and the copy keeps the pilot's edits, still
    // marked as unsaved.
    aircraftNotice = AircraftNotice::SaveFailed;
}
