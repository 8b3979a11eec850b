/*
 * Shows the welcome text. Which sections appear depends on two flags that show() sets or merges.
 * Each frame, buildInterface draws the first-use notes, the update notice and the new-aircraft
 * report in that order, then fits the height. The report reads the aircraft profile and the online
 * sources anew every frame, so the text follows a download while it runs.
 */
#include "ui/WelcomeWindow.h"

#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/AircraftConfig.h"
#include "ui/Colours.h"
#include "ui/WindowInstances.h"

namespace {

void coloured(const ImVec4& colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

void wrapped(const char* text) {
    // A wrap position of 0 wraps at the window's content edge, so resizing the window reflows the
    // text.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
}

}  // namespace

WelcomeWindow* WelcomeWindow::Instance() { return WindowInstance<WelcomeWindow>::get(WndMode::Centered); }

WelcomeWindow::WelcomeWindow(WndMode mode) : XPImgWindow(mode, WndStyle::Decorated, WndRect{0, 600, 600, 0}) {
    SetWindowTitle("Welcome to Glideward");
    SetWindowResizingLimits(600, 10, 1000, 2000);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colour::clearBackground);
}

bool WelcomeWindow::show(bool firstUseFlag, bool newAircraftFlag) {
    Log(DEBUG, "Show welcome window(%d,%d)", firstUseFlag ? 1 : 0, newAircraftFlag ? 1 : 0);
    // A hidden window starts from the call's flags alone. A visible window keeps what it already
    // shows: if firstUse is shown and show(false, true) arrives, both sections stay.
    if (!GetVisible()) {
        firstUse = firstUseFlag;
        newAircraft = newAircraftFlag;
    } else {
        firstUse = firstUse || firstUseFlag;
        newAircraft = newAircraft || newAircraftFlag;
    }
    // The flags are stored even when this returns false. A hidden window given (false, false)
    // clears both and stays hidden.
    if (!firstUseFlag && !newAircraftFlag) return false;
    SetVisible(true);
    return true;
}

// The content changes with the flags and the download state, so the height is fitted on every
// frame.
void WelcomeWindow::buildInterface() {
    if (firstUse) drawFirstUse();
    if (OnlineInfo::Instance()->updateAvailable().value_or(false)) {
        coloured(colour::orange, "UPDATE available!");
        ImGui::Separator();
    }
    if (newAircraft) {
        drawNewAircraft();
        ImGui::NewLine();
    }
    autoAdjustWindowHeight();
}

void WelcomeWindow::drawFirstUse() {
    wrapped("Looks like you are using Glideward for the very first time!");
    wrapped("This window will show up each time you fly an aircraft for the very first time with Glideward.\n"
            "It will notify you if there is a pre-configured profile available.");
    ImGui::Separator();
    wrapped("Are you flying for an virtual airline (VA) which supports Glideward?\n"
            "Open 'Plugins->Glideward->Settings' to enter your VAs information.");
    ImGui::Separator();
}

void WelcomeWindow::drawNewAircraft() {
    // The order of the cases decides what is shown. Online mode off is checked before
    // connectivity, and a pending download before any result.
    AircraftConfig& profile = *AircraftConfig::Instance();
    if (!GeneralConfig::Instance()->get_onlineMode()) {
        coloured(colour::white,
                 "New aircraft detected!\nYou don't have a profile for this aicraft (yet).\n"
                 "Basic functions of Glideward will work just fine.\n");
        coloured(colour::orange, "Activate online-mode to automatically check for aicraft profiles!");
    } else if (!OnlineInfo::Instance()->isOnline()) {
        coloured(colour::orange, "Glideward is offline. Could not download aircraft profile");
        ImGui::TextUnformatted("This is propably caused by an old version of Glideward. Try updating :)");
        ImGui::NewLine();
        ImGui::TextUnformatted("You can use Glideward nonetheless.\nBasic functions will just work fine\n"
                               "Have a nice flight! ");
    } else if (profile.downloadPending) {
        coloured(colour::white, "Downloading aicraft profile...");
    } else if (VAInfo::Instance()->isDownloadedProfile(profile)) {
        coloured(colour::green, "Downloaded aircraft specific profile from your VA successfully.");
        ImGui::TextUnformatted("Everything should be set up and ready to go\nHave a safe flight!");
    } else if (OnlineInfo::Instance()->isDownloadedProfile(profile)) {
        coloured(colour::green, "Downloaded aircraft specific profile from online-server successfully.");
        ImGui::TextUnformatted("Everything should be set up and ready to go\nHave a safe flight!");
    } else if (profile.officialUnavailable) {
        coloured(colour::orange, "No aircraft specific configuration found for this aircraft.");
        ImGui::TextUnformatted("You can use Glideward nonetheless. Basic functions will just work fine\n"
                               "Have a nice flight! ");
    } else {
        ImGui::TextUnformatted("New aircraft detected!");
        coloured(colour::orange, "But something went wrong...\nCheck log for details");
    }
}
