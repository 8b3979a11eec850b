// The simulator's menus: the Plugins and Aircraft menus, menus that plug-ins
// create (top level or attached to an item), their items, and clicks on them.
#include <algorithm>
#include <climits>
#include <functional>

#include "XPLMMenus.h"
#include "simhost/Context.h"
#include "simhost/Handles.h"
#include "simhost/Host.h"
#include "simhost/Modules.h"

namespace simhost {
namespace detail {
namespace {

// A menu entry as the host stores it. owner is the plug-in that appended the item, which may
// differ from the menu's owner, so dropping one plug-in can remove its items from the Plugins menu
// or from another plug-in's menu.
struct Item {
    std::string name;
    void* itemRef = nullptr;
    XPLMCommandRef command = nullptr;
    bool separator = false;
    XPLMMenuCheck check = xplm_Menu_NoCheck;
    bool enabled = true;
    XPLMMenuID submenu = nullptr;
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
};

// parent is the menu whose item this one hangs from, or null for a top-level or detached menu.
// When the menu is destroyed, live turns false and the entry stays in the table; every lookup
// through findMenu then treats it as gone.
struct Menu {
    std::string name;
    XPLMMenuID parent = nullptr;
    XPLMMenuHandler_f handler = nullptr;
    void* menuRef = nullptr;
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    std::vector<Item> items;
    bool live = true;
};

// plugins and aircraft hold the two root menus that resetMenus creates; destroy refuses both.
struct Menus {
    HandleTable<Menu> menus;
    XPLMMenuID plugins = nullptr;
    XPLMMenuID aircraft = nullptr;
};

Menus& state() {
    static Menus* instance = new Menus;
    return *instance;
}

// The one gate for menu handles: an unknown menu and a destroyed menu both give nullptr, so SDK
// calls on them do nothing.
Menu* findMenu(XPLMMenuID id) {
    Menu* menu = state().menus.find(id);
    return menu && menu->live ? menu : nullptr;
}

Item* findItem(XPLMMenuID id, int index) {
    Menu* menu = findMenu(id);
    // A negative or too large index gives nullptr rather than reading past the items.
    if (!menu || index < 0 || index >= static_cast<int>(menu->items.size())) return nullptr;
    return &menu->items[index];
}

XPLMMenuID addMenu(const std::string& name, XPLMMenuID parent, XPLMMenuHandler_f handler, void* menuRef,
                   XPLMPluginID owner) {
    auto menu = std::make_unique<Menu>();
    menu->name = name;
    menu->parent = parent;
    menu->handler = handler;
    menu->menuRef = menuRef;
    menu->owner = owner;
    return state().menus.add(std::move(menu));
}

// A destroyed menu takes the submenus attached to its items with it and leaves
// its parent's item without a submenu.
void destroy(XPLMMenuID id) {
    Menu* menu = findMenu(id);
    // The two root menus survive any destroy call.
    if (!menu || id == state().plugins || id == state().aircraft) return;
    // Marking the menu dead before recursing makes a second visit to the same menu stop at the
    // findMenu check above.
    menu->live = false;
    if (Menu* parent = findMenu(menu->parent))
        for (Item& item : parent->items)
            if (item.submenu == id) item.submenu = nullptr;
    // Submenus go with it whatever plug-in owns them.
    for (const Item& item : menu->items)
        if (item.submenu) destroy(item.submenu);
}

// Items leave their submenus alive but detached, as separate menus the plug-in
// still owns and destroys itself.
void detachSubmenu(const Item& item) {
    // With no parent the menu counts as top-level, so resolveRoot can then find it by its name.
    if (Menu* submenu = findMenu(item.submenu)) submenu->parent = nullptr;
}

// Returns the new item's index, e.g. 2 for a menu that had two items, or -1 for an unknown or
// destroyed menu.
int append(XPLMMenuID id, Item item) {
    Menu* menu = findMenu(id);
    if (!menu) return -1;
    item.owner = currentPlugin();
    menu->items.push_back(std::move(item));
    return static_cast<int>(menu->items.size()) - 1;
}

XPLMMenuID resolveRoot(const std::string& name) {
    if (name == "Plugins") return state().plugins;
    if (name == "Aircraft") return state().aircraft;
    // Any other name takes the first live, parentless menu with that name that forEach visits.
    XPLMMenuID found = nullptr;
    state().menus.forEach([&](void* id, const Menu& menu) {
        if (!found && menu.live && !menu.parent && menu.name == name) found = id;
    });
    return found;
}

// Separators never match, and among items with the same name the first one wins.
int indexOf(const Menu& menu, const std::string& itemName) {
    for (std::size_t i = 0; i < menu.items.size(); ++i)
        if (!menu.items[i].separator && menu.items[i].name == itemName) return static_cast<int>(i);
    return -1;
}

// The menu a path leads to; path[0] is the root, the rest are item names.
XPLMMenuID resolveMenu(const std::vector<std::string>& path, std::size_t length) {
    if (length == 0) return nullptr;
    XPLMMenuID id = resolveRoot(path[0]);
    // length lets callers resolve a prefix of the path. clickMenuItem passes size minus one, so
    // {"Plugins", "Glideward", "Active check height"} walks to Plugins, then to the submenu of its
    // item Glideward, and stops there. A missing name or an item without a submenu sets id to null
    // and ends the walk.
    for (std::size_t i = 1; i < length && id; ++i) {
        const Menu* menu = findMenu(id);
        const int index = menu ? indexOf(*menu, path[i]) : -1;
        id = index < 0 ? nullptr : menu->items[index].submenu;
    }
    // This final check rejects a submenu handle whose menu was destroyed.
    return findMenu(id) ? id : nullptr;
}

MenuView view(XPLMMenuID id, int depth = 0) {
    const Menu* menu = findMenu(id);
    MenuView v;
    if (!menu) return v;
    v.id = id;
    v.name = menu->name;
    v.owner = menu->owner;
    v.hasHandler = menu->handler != nullptr;
    for (const Item& item : menu->items) {
        MenuItemView iv;
        iv.name = item.name;
        iv.separator = item.separator;
        iv.check = item.check;
        iv.enabled = item.enabled;
        iv.command = commandName(item.command);
        iv.itemRef = item.itemRef;
        // Nesting is cut at depth 32: items deeper than that show no submenu view.
        if (item.submenu && findMenu(item.submenu) && depth < 32)
            iv.submenu = std::make_shared<const MenuView>(view(item.submenu, depth + 1));
        v.items.push_back(std::move(iv));
    }
    return v;
}

}  // namespace

void resetMenus() {
    Menus& s = state();
    s.menus.clear();
    // Both root menus are created after the table is cleared, owned by XPLM_PLUGIN_XPLANE rather
    // than by any plug-in.
    s.plugins = addMenu("Plugins", nullptr, nullptr, nullptr, XPLM_PLUGIN_XPLANE);
    s.aircraft = addMenu("Aircraft", nullptr, nullptr, nullptr, XPLM_PLUGIN_XPLANE);
}

// Counts only menus the plug-in owns; items it appended to other menus are not counted.
int countMenusOf(XPLMPluginID owner) {
    int count = 0;
    state().menus.forEach([&](void*, const Menu& menu) {
        if (menu.live && menu.owner == owner) ++count;
    });
    return count;
}

void dropMenusOf(XPLMPluginID owner) {
    // Works over a list of handles taken up front. Menus already destroyed as submenus earlier in
    // the loop fail findMenu and are skipped.
    for (XPLMMenuID id : state().menus.handles()) {
        Menu* menu = findMenu(id);
        if (!menu) continue;
        if (menu->owner == owner) {
            destroy(id);
            continue;
        }
        auto& items = menu->items;
        // The plug-in's items in other menus are removed, and their submenus are kept as detached
        // menus. The indices of the remaining items shift down.
        for (const Item& item : items)
            if (item.owner == owner) detachSubmenu(item);
        items.erase(std::remove_if(items.begin(), items.end(), [&](const Item& i) { return i.owner == owner; }),
                    items.end());
    }
}

}  // namespace detail

std::optional<MenuView> Host::menu(const std::vector<std::string>& path) const {
    XPLMMenuID id = detail::resolveMenu(path, path.size());
    if (!id) return std::nullopt;
    return detail::view(id);
}

MenuView Host::pluginsMenu() const { return detail::view(detail::state().plugins); }

bool Host::clickMenuItem(const std::vector<std::string>& path) {
    // A path needs at least a root and an item name.
    if (path.size() < 2) return false;
    XPLMMenuID id = detail::resolveMenu(path, path.size() - 1);
    const detail::Menu* menu = detail::findMenu(id);
    if (!menu) return false;
    // An unknown item name gives index -1, which findItem turns into false.
    return clickMenuItem(id, detail::indexOf(*menu, path.back()));
}

bool Host::clickMenuItem(XPLMMenuID id, int index) {
    const detail::Item* item = detail::findItem(id, index);
    if (!item || item->separator || !item->enabled || item->submenu) return false;
    // An item with a command runs the command and never calls the menu's handler.
    if (item->command) {
        detail::runCommandOnce(item->command);
        return true;
    }
    const detail::Menu* menu = detail::findMenu(id);
    if (auto handler = menu->handler) {
        // The references are copied before the call, since a handler that appends or removes items
        // may move the vector that item points into.
        void* menuRef = menu->menuRef;
        void* itemRef = item->itemRef;
        // The call is made as the menu's owner, not the item's. The click returns true whether or
        // not the menu has a handler.
        detail::callPluginVoid(menu->owner, "menu handler", [&] { handler(menuRef, itemRef); });
    }
    return true;
}

}  // namespace simhost

using simhost::detail::findItem;
using simhost::detail::findMenu;

XPLM_API XPLMMenuID XPLMFindPluginsMenu(void) {
    SIMHOST_SDK_ENTRY(nullptr);
    return simhost::detail::state().plugins;
}

XPLM_API XPLMMenuID XPLMFindAircraftMenu(void) {
    SIMHOST_SDK_ENTRY(nullptr);
    return simhost::detail::state().aircraft;
}

XPLM_API XPLMMenuID XPLMCreateMenu(const char* inName, XPLMMenuID inParentMenu, int inParentItem,
                                   XPLMMenuHandler_f inHandler, void* inMenuRef) {
    SIMHOST_SDK_ENTRY(nullptr);
    simhost::detail::Item* parentItem = nullptr;
    if (inParentMenu) {
        parentItem = findItem(inParentMenu, inParentItem);
        // An item index outside the parent menu, or a separator, refuses the new menu and returns
        // nullptr.
        if (!parentItem || parentItem->separator) return nullptr;
    }
    XPLMMenuID id = simhost::detail::addMenu(inName ? inName : "", inParentMenu, inHandler, inMenuRef,
                                             simhost::detail::currentPlugin());
    // Adding a menu does not move items, so parentItem is still valid.
    if (parentItem) {
        // An item that already had a submenu loses it: the old submenu is destroyed, together with
        // its own submenus.
        if (parentItem->submenu) simhost::detail::destroy(parentItem->submenu);
        parentItem->submenu = id;
    }
    return id;
}

XPLM_API void XPLMDestroyMenu(XPLMMenuID inMenuID) {
    SIMHOST_SDK_ENTRY();
    simhost::detail::destroy(inMenuID);
}

XPLM_API void XPLMClearAllMenuItems(XPLMMenuID inMenuID) {
    SIMHOST_SDK_ENTRY();
    simhost::detail::Menu* menu = findMenu(inMenuID);
    if (!menu) return;
    // Submenus of the cleared items survive as detached top-level menus.
    for (const auto& item : menu->items) simhost::detail::detachSubmenu(item);
    menu->items.clear();
}

XPLM_API int XPLMAppendMenuItem(XPLMMenuID inMenu, const char* inItemName, void* inItemRef,
                                int inDeprecatedAndIgnored) {
    // The fourth argument is ignored; the call returns the new item's index, or -1.
    SIMHOST_SDK_ENTRY(-1);
    simhost::detail::Item item;
    item.name = inItemName ? inItemName : "";
    item.itemRef = inItemRef;
    return simhost::detail::append(inMenu, std::move(item));
}

XPLM_API int XPLMAppendMenuItemWithCommand(XPLMMenuID inMenu, const char* inItemName,
                                           XPLMCommandRef inCommandToExecute) {
    SIMHOST_SDK_ENTRY(-1);
    simhost::detail::Item item;
    item.name = inItemName ? inItemName : "";
    item.command = inCommandToExecute;
    return simhost::detail::append(inMenu, std::move(item));
}

XPLM_API void XPLMAppendMenuSeparator(XPLMMenuID inMenu) {
    SIMHOST_SDK_ENTRY();
    simhost::detail::Item item;
    item.separator = true;
    simhost::detail::append(inMenu, std::move(item));
}

XPLM_API void XPLMSetMenuItemName(XPLMMenuID inMenu, int inIndex, const char* inItemName,
                                  int inDeprecatedAndIgnored) {
    SIMHOST_SDK_ENTRY();
    if (auto* item = findItem(inMenu, inIndex)) item->name = inItemName ? inItemName : "";
}

XPLM_API void XPLMCheckMenuItem(XPLMMenuID inMenu, int index, XPLMMenuCheck inCheck) {
    SIMHOST_SDK_ENTRY();
    if (auto* item = findItem(inMenu, index)) item->check = inCheck;
}

XPLM_API void XPLMCheckMenuItemState(XPLMMenuID inMenu, int index, XPLMMenuCheck* outCheck) {
    SIMHOST_SDK_ENTRY();
    // With no such item, the check reads as xplm_Menu_NoCheck.
    if (!outCheck) return;
    const auto* item = findItem(inMenu, index);
    *outCheck = item ? item->check : xplm_Menu_NoCheck;
}

XPLM_API void XPLMEnableMenuItem(XPLMMenuID inMenu, int index, int enabled) {
    SIMHOST_SDK_ENTRY();
    // Any nonzero value enables the item.
    if (auto* item = findItem(inMenu, index)) item->enabled = enabled != 0;
}

XPLM_API void XPLMRemoveMenuItem(XPLMMenuID inMenu, int inIndex) {
    SIMHOST_SDK_ENTRY();
    simhost::detail::Menu* menu = findMenu(inMenu);
    // findItem rejects an index outside the menu before the erase. Items after the removed one
    // move down by one index.
    if (!menu || !findItem(inMenu, inIndex)) return;
    simhost::detail::detachSubmenu(menu->items[inIndex]);
    menu->items.erase(menu->items.begin() + inIndex);
}
