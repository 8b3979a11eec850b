// The "Glideward" entry of the simulator's Plugins menu, its "Active check
// height" submenu that follows the aircraft profile, and the twelve commands
// behind the menu items. They exist from plug-in start to stop, enabled or not.
#pragma once
#include "XPLMMenus.h"
#include "XPLMUtilities.h"

extern int PluginMenuIdx;
extern XPLMMenuID PluginMenu;
extern int SubMenuCheckHeightsIdx;
extern XPLMMenuID SubMenuCheckHeights;
// Slot 0 the AUTO command, slots 1 to 5 the preselect commands; 6 to 9 unused.
extern XPLMCommandRef SelectCheckHeightCommand[10];
extern XPLMCommandRef ToggleDetailedReportCommand;
extern XPLMCommandRef ToggleReportCommand;
extern XPLMCommandRef ToggleApproachMonitorCommand;
extern XPLMCommandRef ToggleTDICommand;
extern XPLMCommandRef TogglePreferencesCommand;
extern XPLMCommandRef ToggleDebugCommand;
#if defined(__APPLE__)
// The "External links" item of PluginMenu and its submenu (macOS only).
extern int SubMenuLinksIdx;
extern XPLMMenuID SubMenuLinks;
#endif

// Builds the menu and creates and registers the commands. On a failure it
// withdraws what it had registered and throws.
void RegisterMenuItems();
// Destroys the menu and unregisters every handler RegisterMenuItems registered.
void UnregisterMenuItems();

// Rebuilds the check-height submenu from the process-wide aircraft profile.
void updateCheckHeightMenu();
// Checks the item of the profile's manual check-height choice (AUTO when none).
void updateCheckHeightCheckmarks();

int SelectCheckHeightCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void* refcon);
int ToggleDetailedReportCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase,
                                       void* refcon);
int ToggleReportCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void* refcon);
int ToggleApproachMonitorCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase,
                                        void* refcon);
int ToggleTDICommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void* refcon);
int TogglePreferencesCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void* refcon);
int ToggleDebugCommandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void* refcon);

// Handler of the submenus: only link items (macOS) reach it.
void menu_handler(void* menuRef, void* itemRef);
