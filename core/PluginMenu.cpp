/*
 * Builds the plug-in's menu from tables. Six check-height commands (AUTO and five preselects)
 * share one handler, which tells them apart by the index packed into each refcon. Six window
 * commands each have their own handler, and all of them dispatch through runWindowCommand to a
 * Glideward member toggle. On macOS a links submenu is added as well. Every registered handler is
 * recorded in `registrations`, so UnregisterMenuItems can withdraw them, including after a failed
 * start. The check-height submenu is rebuilt from AircraftConfig's check heights: AUTO at item 0,
 * a separator at 1, and the heights from item 2 on.
 */
#include "core/PluginMenu.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Glideward.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "core/OpenLink.h"
#include "rules/AircraftConfig.h"


int PluginMenuIdx = -1;
// A null menu marks one that does not exist; UnregisterMenuItems sets the menus back to null.
XPLMMenuID PluginMenu = nullptr;
int SubMenuCheckHeightsIdx = -1;
XPLMMenuID SubMenuCheckHeights = nullptr;
// Filled in kCheckHeightCommands row order, so row k goes to slot k.
XPLMCommandRef SelectCheckHeightCommand[10] = {};
XPLMCommandRef ToggleDetailedReportCommand = nullptr;
XPLMCommandRef ToggleReportCommand = nullptr;
XPLMCommandRef ToggleApproachMonitorCommand = nullptr;
XPLMCommandRef ToggleTDICommand = nullptr;
XPLMCommandRef TogglePreferencesCommand = nullptr;
XPLMCommandRef ToggleDebugCommand = nullptr;
#if defined(__APPLE__)
int SubMenuLinksIdx = -1;
XPLMMenuID SubMenuLinks = nullptr;
#endif

namespace {

// Handlers run before the simulator's own handling of the command.
constexpr int kBefore = 1;
// The number of preselect rows after AUTO. The submenu lists at most this many heights, so listed
// height i always has a command in slot i + 1.
constexpr int kPreselectCommands = 5;

struct CheckHeightCommand {
    const char* name;
    const char* description;
    int reference;  // the check height's index; -1 = automatic choice
};

// Row k has reference k - 1, the check-height index handed to set_manual_preselect; AUTO passes
// -1.
const CheckHeightCommand kCheckHeightCommands[] = {
    {"Glideward/checkHeights/auto", "Glideward: Check height AUTO (default)", -1},
    {"Glideward/checkHeights/1", "Glideward: Preselect check height 1", 0},
    {"Glideward/checkHeights/2", "Glideward: Preselect check height 2", 1},
    {"Glideward/checkHeights/3", "Glideward: Preselect check height 3", 2},
    {"Glideward/checkHeights/4", "Glideward: Preselect check height 4", 3},
    {"Glideward/checkHeights/5", "Glideward: Preselect check height 5", 4},
};

// The window commands in menu order: the menu item, the command with its
// description, the main object's toggle it runs, and the reference and the
// handler the command is registered under (reference value 0).
struct WindowCommand {
    const char* menuItem;
    const char* name;
    const char* description;
    // Called on the object that `environment` holds.
    void (Glideward::*toggle)();
    // The global that receives the created command; runWindowCommand compares incoming commands
    // against it to find the row.
    XPLMCommandRef* command;
    XPLMCommandCallback_f handler;
    // When set, a separator is appended above the item.
    bool separatorBefore;
};

// Row order is menu order. On macOS the links submenu follows the Settings row.
const WindowCommand kWindowCommands[] = {
    {"Detailed report(s)", "Glideward/DetailedReport", "Glideward: Toggle detailed report window",
     &Glideward::ToggleDetailedReportWindow, &ToggleDetailedReportCommand, ToggleDetailedReportCommandHandler,
     true},
    {"Short report", "Glideward/Report", "Glideward: Toggle report window", &Glideward::ToggleReportWindow,
     &ToggleReportCommand, ToggleReportCommandHandler, false},
    {"Show/hide approach monitor", "Glideward/ApproachMonitorWindow", "Glideward: Toggle approach monitor window",
     &Glideward::ToggleAppMonitorWindow, &ToggleApproachMonitorCommand, ToggleApproachMonitorCommandHandler, true},
    {"Show/hide touchdown indicator", "Glideward/TouchdownIndicatorWindow",
     "Glideward: Toggle touchdown indicator window", &Glideward::ToggleTDIWindow, &ToggleTDICommand,
     ToggleTDICommandHandler, false},
    {"Settings", "Glideward/Settings", "Glideward: Toggle settings window", &Glideward::TogglePreferencesWindow,
     &TogglePreferencesCommand, TogglePreferencesCommandHandler, true},
    {"Debug", "Glideward/Debug", "Glideward: Toggle debug window", &Glideward::ToggleDebugWindow,
     &ToggleDebugCommand, ToggleDebugCommandHandler, true},
};

struct Link {
    const char* item;
    const char* address;
};
// Each item text also serves as that menu item's reference; menu_handler matches it by content.
const Link kLinks[] = {
    {"Discord", "https://discord.gg/glideward"},
    {"Wiki", "https://github.com/kelvo/glideward/wiki"},
    {"Donate (PayPal)", "https://www.paypal.com/donate/?hosted_button_id=GLIDEWARD"},
};

// The arguments XPLMUnregisterCommandHandler needs besides kBefore, which every registration here
// uses.
struct Registration {
    XPLMCommandRef command;
    XPLMCommandCallback_f handler;
    void* refcon;
};
// Every handler registered by RegisterMenuItems, to be withdrawn at stop.
std::vector<Registration> registrations;

// How many check heights the submenu lists (at most five).
int listedCheckHeights = 0;

// Packs an int into a pointer-sized reference; SelectCheckHeightCommandHandler unpacks it through
// intptr_t, so -1 round-trips as -1.
void* referenceOf(int value) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(value)); }

// Throws on a null command, so RegisterMenuItems' catch can withdraw what was built before it.
XPLMCommandRef createCommand(const char* name, const char* description) {
    XPLMCommandRef command = XPLMCreateCommand(name, description);
    if (command == nullptr) throw std::runtime_error(std::string("Could not create command ") + name);
    return command;
}

void registerHandler(XPLMCommandRef command, XPLMCommandCallback_f handler, void* refcon) {
    // Noted first, so that a failure can never leave an unnoted handler behind.
    registrations.push_back({command, handler, refcon});
    XPLMRegisterCommandHandler(command, handler, kBefore, refcon);
}

// No menu reference is passed, so menu_handler's menuRef is null.
XPLMMenuID createMenu(const char* name, XPLMMenuID parent, int item, XPLMMenuHandler_f handler) {
    XPLMMenuID menu = XPLMCreateMenu(name, parent, item, handler, nullptr);
    if (menu == nullptr) throw std::runtime_error(std::string("Could not create menu ") + name);
    return menu;
}

// A window command runs the toggle of its row, on the end phase only and only
// while the plug-in is enabled; every phase is consumed.
int runWindowCommand(XPLMCommandRef command, XPLMCommandPhase phase, const char* handler) {
    gw::guarded(handler, [&] {
        // A null `environment` stands for the disabled plug-in: the command is consumed but does
        // nothing.
        if (phase != xplm_CommandEnd || !environment) return;
        // The row is found by the incoming command, not by the handler that was called.
        for (const WindowCommand& w : kWindowCommands)
            if (*w.command == command) (environment.get()->*w.toggle)();
    });
    return 0;
}

}  // namespace

void RegisterMenuItems() {
    try {
        XPLMMenuID plugins = XPLMFindPluginsMenu();
        if (plugins == nullptr) throw std::runtime_error("Could not find the Plugins menu");
        // The returned item index is where the submenu is attached.
        PluginMenuIdx = XPLMAppendMenuItem(plugins, "Glideward", nullptr, 0);
        PluginMenu = createMenu("Glideward", plugins, PluginMenuIdx, nullptr);
        SubMenuCheckHeightsIdx = XPLMAppendMenuItem(PluginMenu, "Active check height", nullptr, 0);
        SubMenuCheckHeights =
            createMenu("Active check height", PluginMenu, SubMenuCheckHeightsIdx, menu_handler);

        int slot = 0;
        for (const CheckHeightCommand& c : kCheckHeightCommands) {
            SelectCheckHeightCommand[slot] = createCommand(c.name, c.description);
            registerHandler(SelectCheckHeightCommand[slot], SelectCheckHeightCommandHandler,
                            referenceOf(c.reference));
            ++slot;
        }
        // Needs the check-height commands, so it must follow the loop that creates them.
        updateCheckHeightMenu();

        for (const WindowCommand& w : kWindowCommands) {
            if (w.separatorBefore) XPLMAppendMenuSeparator(PluginMenu);
            *w.command = createCommand(w.name, w.description);
            registerHandler(*w.command, w.handler, nullptr);
            // Choosing the item runs the command, so menu clicks also reach the handlers
            // registered above.
            XPLMAppendMenuItemWithCommand(PluginMenu, w.menuItem, *w.command);
#if defined(__APPLE__)
            if (w.command == &TogglePreferencesCommand) {
                SubMenuLinksIdx = XPLMAppendMenuItem(PluginMenu, "External links", nullptr, 0);
                SubMenuLinks = createMenu("External links", PluginMenu, SubMenuLinksIdx, menu_handler);
                for (const Link& link : kLinks)
                    XPLMAppendMenuItem(SubMenuLinks, link.item, const_cast<char*>(link.item), 0);
            }
#endif
        }
    } catch (...) {
        // A refused start is not followed by a stop: withdraw what exists.
        UnregisterMenuItems();
        throw;
    }
}

// Can run on a partly built menu and more than once: each menu is tested for null and then reset,
// and the registration list is emptied.
void UnregisterMenuItems() {
    // Submenus before the menu that holds them.
#if defined(__APPLE__)
    if (SubMenuLinks != nullptr) XPLMDestroyMenu(SubMenuLinks);
    SubMenuLinks = nullptr;
    SubMenuLinksIdx = -1;
#endif
    if (SubMenuCheckHeights != nullptr) XPLMDestroyMenu(SubMenuCheckHeights);
    if (PluginMenu != nullptr) XPLMDestroyMenu(PluginMenu);
    SubMenuCheckHeights = nullptr;
    PluginMenu = nullptr;
    // With no submenu left, the checkmark loop would have nothing to clear.
    listedCheckHeights = 0;
    for (const Registration& r : registrations)
        XPLMUnregisterCommandHandler(r.command, r.handler, kBefore, r.refcon);
    registrations.clear();
}

void updateCheckHeightMenu() {
    // Does nothing before RegisterMenuItems has built the submenu, or after a stop.
    if (SubMenuCheckHeights == nullptr) return;
    XPLMClearAllMenuItems(SubMenuCheckHeights);
    XPLMAppendMenuItemWithCommand(SubMenuCheckHeights, "AUTO", SelectCheckHeightCommand[0]);
    XPLMAppendMenuSeparator(SubMenuCheckHeights);
    const AircraftConfig::CheckHeightsVector& heights = AircraftConfig::Instance()->checkHeights;
    // Seven profile heights list five; two heights list two, at items 2 and 3.
    listedCheckHeights = static_cast<int>(
        std::min<std::size_t>(heights.size(), static_cast<std::size_t>(kPreselectCommands)));
    for (int i = 0; i < listedCheckHeights; ++i) {
        const std::string item =
            heights[i].getName() + " (" + std::to_string(heights[i].getHeight()) + " ft)";
        XPLMAppendMenuItemWithCommand(SubMenuCheckHeights, item.c_str(),
                                      SelectCheckHeightCommand[i + 1]);
    }
    // The rebuilt items carry no checkmarks, so the current choice is marked again.
    updateCheckHeightCheckmarks();
}

void updateCheckHeightCheckmarks() {
    if (SubMenuCheckHeights == nullptr) return;
    // Clears items 0 through listed + 1, which covers AUTO, the separator and every listed height;
    // with three heights that is items 0 to 4.
    for (int item = 0; item <= listedCheckHeights + 1; ++item)
        XPLMCheckMenuItem(SubMenuCheckHeights, item, xplm_Menu_Unchecked);
    const int preselect = AircraftConfig::Instance()->checkHeights.get_manual_preselect();
    // A preselect of -1 checks AUTO; index k checks item k + 2. An index past the listed heights
    // leaves nothing checked.
    if (preselect == -1)
        XPLMCheckMenuItem(SubMenuCheckHeights, 0, xplm_Menu_Checked);
    else if (preselect < listedCheckHeights)
        XPLMCheckMenuItem(SubMenuCheckHeights, preselect + 2, xplm_Menu_Checked);
}

int SelectCheckHeightCommandHandler(XPLMCommandRef, XPLMCommandPhase phase, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__, [&] {
        if (phase == xplm_CommandEnd) {
            // Unpacks the value referenceOf stored for this command.
            const int index = static_cast<int>(reinterpret_cast<std::intptr_t>(refcon));
            std::lock_guard<std::mutex> lock(profileMutex());
            AircraftConfig::Instance()->checkHeights.set_manual_preselect(index);
        }
        // Runs on every phase, not only on the end phase.
        updateCheckHeightCheckmarks();
    });
    return 0;
}

int ToggleDetailedReportCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void*) {
    // Each wrapper passes its own function name as the guard's label; the work itself is shared.
    return runWindowCommand(command, phase, __PRETTY_FUNCTION__);
}

int ToggleReportCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void*) {
    return runWindowCommand(command, phase, __PRETTY_FUNCTION__);
}

int ToggleApproachMonitorCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void*) {
    return runWindowCommand(command, phase, __PRETTY_FUNCTION__);
}

int ToggleTDICommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void*) {
    return runWindowCommand(command, phase, __PRETTY_FUNCTION__);
}

int TogglePreferencesCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void*) {
    return runWindowCommand(command, phase, __PRETTY_FUNCTION__);
}

int ToggleDebugCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void*) {
    return runWindowCommand(command, phase, __PRETTY_FUNCTION__);
}

void menu_handler(void*, void* itemRef) {
    gw::guarded(__PRETTY_FUNCTION__, [&] {
        // Items added with a command carry no reference and are ignored.
        if (itemRef == nullptr) return;
        const char* item = static_cast<const char*>(itemRef);
        for (const Link& link : kLinks) {
            // Compares the text, not the pointer; an item matching no link does nothing.
            if (std::strcmp(item, link.item) != 0) continue;
            openLink(link.address);
            return;
        }
    });
}
