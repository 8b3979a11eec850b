// Plug-ins: loading with dlopen, the entry points, identity and messages, and
// the clean-up at unload that keeps the host from ever calling unloaded code.
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "XPLMPlugin.h"
#include "simhost/Context.h"
#include "simhost/Host.h"
#include "simhost/Modules.h"

namespace simhost {
namespace {

// A plug-in moves Loaded → Started → Stopped → Unloaded. Start moves it from Loaded to Started, or
// it begins Started when it has no start entry. Stop moves it to Stopped, and closeLibrary marks
// it Unloaded. Records are never erased: Unloaded is what hides one.
enum class Stage { Loaded, Started, Stopped, Unloaded };

// One per plug-in ever added. enabled is only set true by Plugin::enable, which needs the Started
// stage.
struct PluginRecord {
    XPLMPluginID id = XPLM_NO_PLUGIN_ID;
    void* library = nullptr;  // dlopen handle; none for an in-process plug-in
    EntryPoints entry;
    PluginInfo info;
    Stage stage = Stage::Loaded;
    bool enabled = false;
};

// The whole plug-in table, reached only through pluginRegistry().
struct Plugins {
    std::map<XPLMPluginID, PluginRecord> records;  // every plug-in ever added; IDs ascend
    XPLMPluginID nextId = 1;  // never reused, so an old Plugin handle never aliases
};

// Allocated once and never deleted, so the registry outlives the destructors of every static
// object.
Plugins& pluginRegistry() {
    static Plugins* instance = new Plugins;
    return *instance;
}

// Returns null both for an unknown ID and for an Unloaded record, so every query here treats an
// unloaded plug-in as absent. The pointer stays valid across later inserts because std::map nodes
// do not move.
PluginRecord* findRecord(XPLMPluginID id) {
    auto& records = pluginRegistry().records;
    const auto it = records.find(id);
    return it == records.end() || it->second.stage == Stage::Unloaded ? nullptr : &it->second;
}

// Misuse of the host API, such as acting on an unloaded or unknown ID, throws logic_error instead
// of returning quietly.
PluginRecord& requireRecord(XPLMPluginID id, const char* operation) {
    PluginRecord* record = findRecord(id);
    if (!record)
        throw std::logic_error(std::string(operation) + ": plug-in " + std::to_string(id) + " is not loaded");
    return *record;
}

PluginRecord& requireStarted(XPLMPluginID id, const char* operation) {
    PluginRecord& record = requireRecord(id, operation);
    if (record.stage != Stage::Started)
        throw std::logic_error(std::string(operation) + ": plug-in " + std::to_string(id) + " is not started");
    return record;
}

// Truncates to capacity - 1 bytes and always terminates, and a null destination is skipped.
// Example: a 300-character path copied with capacity 512 goes whole; a 300-character name with
// capacity 256 keeps 255 characters plus the NUL.
void copyText(char* destination, const std::string& text, std::size_t capacity) {
    if (!destination) return;
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

// Asks each module how many registrations the plug-in still holds; the result is the one place
// these six counts are gathered.
Registrations countRegistrations(XPLMPluginID id) {
    Registrations r;
    r.flightLoops = detail::countFlightLoopsOf(id);
    r.commandHandlers = detail::countCommandHandlersOf(id);
    r.dataAccessors = detail::countDataAccessorsOf(id);
    r.sharedData = detail::countSharedDataOf(id);
    r.menus = detail::countMenusOf(id);
    r.windows = detail::countWindowsOf(id);
    return r;
}

// Another live handle to the same resolved path means the library was opened twice and is
// reference-counted, so it staying mapped is expected. Records without a library, such as
// in-process plug-ins and closed ones, never match.
bool sharedWithAnotherPlugin(const PluginRecord& record) {
    for (const auto& [id, other] : pluginRegistry().records)
        if (id != record.id && other.library && other.info.filePath == record.info.filePath) return true;
    return false;
}

// Closes the library first, so that its static destructors can still clean
// up after themselves, then drops whatever is left before anything could call
// into the unmapped code. Returns what was left.
Registrations closeLibrary(PluginRecord& record) {
    if (record.library) {
        {
            // Static destructors run inside dlclose, so any SDK calls they make are attributed to
            // this plug-in.
            detail::PluginScope scope(record.id);
            dlclose(record.library);
        }
        // Cleared at once so the handle can never be closed a second time.
        record.library = nullptr;
        // A library that stays mapped never ran its static destructors: the
        // simulator could not reload it either.
        if (void* still = dlopen(record.info.filePath.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            // The RTLD_NOLOAD probe took a reference of its own, which must be released again.
            dlclose(still);
            if (!sharedWithAnotherPlugin(record))
                detail::recordFault("the library of plug-in " + std::to_string(record.id) +
                                    " stayed loaded after dlclose: " + record.info.filePath);
        }
    }
    // Counted before the drops, so the result reports what the plug-in failed to unregister
    // itself.
    const Registrations leftOver = countRegistrations(record.id);
    // Each module forgets this plug-in's registrations, so no callback into unmapped code is left
    // anywhere.
    detail::dropFlightLoopsOf(record.id);
    detail::dropCommandHandlersOf(record.id);
    detail::dropDataRefsOf(record.id);
    detail::dropMenusOf(record.id);
    detail::dropWindowsOf(record.id);
    // Unloaded hides the record from findRecord. The map keeps the record, and nextId guarantees
    // its ID is not handed out again.
    record.stage = Stage::Unloaded;
    record.enabled = false;
    // Resets the host's outside-callback caller when it names this plug-in, so it no longer points
    // at an unloaded ID.
    if (detail::callerOutsideCallbacks() == record.id)
        detail::setCallerOutsideCallbacks(XPLM_NO_PLUGIN_ID);
    return leftOver;
}

// A plug-in without XPluginReceiveMessage silently gets nothing; the call itself goes through
// callPluginVoid under the receiver's ID.
void deliver(PluginRecord& record, XPLMPluginID from, int message, void* param) {
    if (!record.entry.receiveMessage) return;
    auto receive = record.entry.receiveMessage;
    detail::callPluginVoid(record.id, "XPluginReceiveMessage", [&] { receive(from, message, param); });
}

// Identity buffers with a guard band behind each: the simulator hands out 256
// bytes, and a plug-in that writes more is reported instead of corrupting the host.
constexpr std::size_t kIdentityBuffer = 256;
// Bytes of guard band after each 256-byte identity slot.
constexpr std::size_t kGuard = 64;
// The guard band's fill value: any guard byte that differs afterwards shows a write past the slot.
constexpr char kGuardByte = '\x5A';

}  // namespace

// Looks the entry points up in the process's global scope. Missing ones stay null, and start,
// enable, disable and stop treat a null entry as success.
EntryPoints EntryPoints::fromProcess() {
    EntryPoints entry;
    entry.start = reinterpret_cast<decltype(entry.start)>(dlsym(RTLD_DEFAULT, "XPluginStart"));
    entry.stop = reinterpret_cast<decltype(entry.stop)>(dlsym(RTLD_DEFAULT, "XPluginStop"));
    entry.enable = reinterpret_cast<decltype(entry.enable)>(dlsym(RTLD_DEFAULT, "XPluginEnable"));
    entry.disable = reinterpret_cast<decltype(entry.disable)>(dlsym(RTLD_DEFAULT, "XPluginDisable"));
    entry.receiveMessage =
        reinterpret_cast<decltype(entry.receiveMessage)>(dlsym(RTLD_DEFAULT, "XPluginReceiveMessage"));
    return entry;
}

bool Registrations::empty() const {
    return flightLoops == 0 && commandHandlers == 0 && dataAccessors == 0 && sharedData == 0 &&
           menus == 0 && windows == 0;
}

// Lists only the non-zero counts, pluralised. Example: flightLoops 2 and menus 1 give "2 flight
// loops, 1 menu"; all zero gives "nothing".
std::string Registrations::describe() const {
    const std::pair<int, const char*> counts[] = {
        {flightLoops, "flight loop"}, {commandHandlers, "command handler"},
        {dataAccessors, "data accessor"}, {sharedData, "shared data subscription"},
        {menus, "menu"}, {windows, "window"}};
    std::string text;
    for (const auto& [count, what] : counts) {
        if (count == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(count) + " " + what + (count == 1 ? "" : "s");
    }
    return text.empty() ? "nothing" : text;
}

PluginInfo Plugin::info() const { return requireRecord(id_, "info").info; }

// Runs at most once, from Loaded; a second call, even after a refusal, throws.
bool Plugin::start() {
    PluginRecord& record = requireRecord(id_, "start");
    if (record.stage != Stage::Loaded)
        throw std::logic_error("start: plug-in " + std::to_string(id_) + " was started before");
    // Without an XPluginStart the plug-in counts as started, and its identity strings are left
    // untouched.
    if (!record.entry.start) {
        record.stage = Stage::Started;
        return true;
    }
    // Three slots of 256 + 64 bytes, 960 in all, filled with the guard byte; only each slot's
    // first 256 bytes are then zeroed for the plug-in.
    std::vector<char> buffers(3 * (kIdentityBuffer + kGuard), kGuardByte);
    char* slots[3];
    for (int i = 0; i < 3; ++i) {
        slots[i] = buffers.data() + i * (kIdentityBuffer + kGuard);
        std::fill(slots[i], slots[i] + kIdentityBuffer, '\0');
    }
    auto start = record.entry.start;
    // A result of 0 is a refusal. The default 0 passed to callPlugin is used as the return value
    // when callPlugin does not return the plug-in's own result.
    const int result = detail::callPlugin(id_, "XPluginStart", 0, [&] { return start(slots[0], slots[1], slots[2]); });

    const char* names[3] = {"name", "signature", "description"};
    std::string texts[3];
    for (int i = 0; i < 3; ++i) {
        const char* guard = slots[i] + kIdentityBuffer;
        // Any changed guard byte means the plug-in wrote past its buffer; the overrun is recorded
        // as a fault while the text is still taken.
        if (std::any_of(guard, guard + kGuard, [](char c) { return c != kGuardByte; }))
            detail::recordFault("XPluginStart of plug-in " + std::to_string(id_) + " wrote past its 256-byte " +
                                names[i] + " buffer");
        // Bounded to 255 bytes, so an unterminated slot still yields a string of at most 255
        // characters.
        texts[i].assign(slots[i], strnlen(slots[i], kIdentityBuffer - 1));
    }
    record.info.name = texts[0];
    record.info.signature = texts[1];
    record.info.description = texts[2];

    // A refused start unloads immediately: the library is closed and its leftovers dropped, and
    // the plug-in is gone from every query.
    if (result == 0) {
        // The simulator unloads it at once: anything it registered would dangle.
        const Registrations leftOver = closeLibrary(record);
        if (!leftOver.empty())
            detail::recordFault("plug-in " + std::to_string(id_) + " refused to start but left " +
                                leftOver.describe() + " registered");
        return false;
    }
    record.stage = Stage::Started;
    return true;
}

// Requires Started. Without an XPluginEnable the plug-in counts as enabled; otherwise the
// plug-in's non-zero return decides.
bool Plugin::enable() {
    PluginRecord& record = requireStarted(id_, "enable");
    int result = 1;
    if (auto enable = record.entry.enable)
        result = detail::callPlugin(id_, "XPluginEnable", 0, [&] { return enable(); });
    record.enabled = result != 0;
    return record.enabled;
}

// enabled ends false whatever XPluginDisable does.
void Plugin::disable() {
    PluginRecord& record = requireStarted(id_, "disable");
    if (auto disable = record.entry.disable)
        detail::callPluginVoid(id_, "XPluginDisable", [&] { disable(); });
    record.enabled = false;
}

// Disables first if needed, as the simulator does. Stopped then blocks any further start, enable
// or disable.
void Plugin::stop() {
    PluginRecord& record = requireStarted(id_, "stop");
    if (record.enabled) disable();
    if (auto stop = record.entry.stop) detail::callPluginVoid(id_, "XPluginStop", [&] { stop(); });
    record.stage = Stage::Stopped;
}

// A Started plug-in is stopped first; a Loaded or Stopped one goes straight to closing. The result
// lists the registrations still left over.
Registrations Plugin::unload() {
    PluginRecord& record = requireRecord(id_, "unload");
    if (record.stage == Stage::Started) stop();
    return closeLibrary(record);
}

// Unlike sendSimMessage and XPLMSendMessageToPlugin, this delivers even to a disabled plug-in.
void Plugin::sendMessage(int message, void* param, XPLMPluginID from) {
    deliver(requireRecord(id_, "sendMessage"), from, message, param);
}

bool Plugin::isLoaded() const { return findRecord(id_) != nullptr; }

bool Plugin::isStarted() const {
    const PluginRecord* record = findRecord(id_);
    return record && record->stage == Stage::Started;
}

bool Plugin::isEnabled() const {
    const PluginRecord* record = findRecord(id_);
    return record && record->enabled;
}

// Does not look up the record, so it also answers for an unloaded ID.
Registrations Plugin::registrations() const { return countRegistrations(id_); }

// Resolving with realpath makes filePath canonical, which XPLMFindPluginByPath and
// sharedWithAnotherPlugin compare against. The ID is consumed even when loading then fails.
Plugin Host::loadPlugin(const std::string& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        throw std::runtime_error("cannot load plug-in " + path + ": " + std::strerror(errno));
    Plugins& all = pluginRegistry();
    const XPLMPluginID id = all.nextId++;
    void* library = nullptr;
    {
        // Static constructors run inside dlopen, as this plug-in.
        detail::PluginScope scope(id);
        // RTLD_LOCAL keeps this plug-in's symbols out of the global scope, so plug-ins cannot bind
        // to one another's definitions.
        library = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    }
    if (!library) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load plug-in " + path + ": " + (reason ? reason : "unknown error"));
    }
    PluginRecord record;
    record.id = id;
    record.library = library;
    record.info.filePath = resolved;
    // All five entry points are required of a library, unlike fromProcess, where any may be
    // missing.
    const std::pair<const char*, void**> symbols[] = {
        {"XPluginStart", reinterpret_cast<void**>(&record.entry.start)},
        {"XPluginStop", reinterpret_cast<void**>(&record.entry.stop)},
        {"XPluginEnable", reinterpret_cast<void**>(&record.entry.enable)},
        {"XPluginDisable", reinterpret_cast<void**>(&record.entry.disable)},
        {"XPluginReceiveMessage", reinterpret_cast<void**>(&record.entry.receiveMessage)}};
    for (const auto& [symbol, slot] : symbols) {
        *slot = dlsym(library, symbol);
        // The library is closed under the plug-in's scope, so its static destructors are
        // attributed to it, and no record is ever inserted.
        if (!*slot) {
            detail::PluginScope scope(id);
            dlclose(library);
            throw std::runtime_error("cannot load plug-in " + path + ": it does not export " + symbol);
        }
    }
    all.records.emplace(id, std::move(record));
    return Plugin(id);
}

// No library handle, so closeLibrary only drops registrations. The plug-in begins Started when it
// has no start entry. It also becomes the host's outside-callback caller.
Plugin Host::addInProcessPlugin(const InProcessPlugin& plugin) {
    Plugins& all = pluginRegistry();
    const XPLMPluginID id = all.nextId++;
    PluginRecord record;
    record.id = id;
    record.entry = plugin.entryPoints;
    record.info = {plugin.name, plugin.signature, plugin.description, plugin.filePath};
    record.stage = plugin.entryPoints.start ? Stage::Loaded : Stage::Started;
    all.records.emplace(id, std::move(record));
    detail::setCallerOutsideCallbacks(id);
    return Plugin(id);
}

// Throws before running fn if the plug-in is unloaded; the scope makes fn's SDK calls count as
// this plug-in's.
void Host::runAs(Plugin plugin, const std::function<void()>& fn) {
    requireRecord(plugin.id(), "runAs");
    detail::PluginScope scope(plugin.id());
    fn();
}

// Ascending ID order, since the map is keyed by ID.
std::vector<Plugin> Host::plugins() const {
    std::vector<Plugin> result;
    for (const auto& [id, record] : pluginRegistry().records)
        if (record.stage != Stage::Unloaded) result.emplace_back(id);
    return result;
}

std::optional<Plugin> Host::findPlugin(const std::string& signature) const {
    for (const auto& [id, record] : pluginRegistry().records)
        if (record.stage != Stage::Unloaded && record.info.signature == signature) return Plugin(id);
    return std::nullopt;
}

// Works on a snapshot and looks each record up again, because a delivered message may unload or
// disable another plug-in before its turn.
void Host::sendSimMessage(int message, void* param) {
    for (Plugin plugin : plugins()) {
        PluginRecord* record = findRecord(plugin.id());
        if (record && record->enabled) deliver(*record, XPLM_PLUGIN_XPLANE, message, param);
    }
}

namespace detail {

// Unloads in ascending ID order from a snapshot, since each unload changes what plugins() would
// return.
void unloadAllPlugins() {
    for (Plugin plugin : Host::instance().plugins()) plugin.unload();
}

}  // namespace detail
}  // namespace simhost

using simhost::findRecord;

XPLM_API XPLMPluginID XPLMGetMyID(void) {
    SIMHOST_SDK_ENTRY(XPLM_NO_PLUGIN_ID);
    return simhost::detail::currentPlugin();
}

XPLM_API int XPLMCountPlugins(void) {
    SIMHOST_SDK_ENTRY(0);
    return static_cast<int>(simhost::Host::instance().plugins().size());
}

// Indexes the same ID-ordered list as XPLMCountPlugins. Example: with IDs 1 and 3 loaded, index 1
// gives 3, and index 2 or -1 gives XPLM_NO_PLUGIN_ID.
XPLM_API XPLMPluginID XPLMGetNthPlugin(int inIndex) {
    SIMHOST_SDK_ENTRY(XPLM_NO_PLUGIN_ID);
    const auto loaded = simhost::Host::instance().plugins();
    if (inIndex < 0 || inIndex >= static_cast<int>(loaded.size())) return XPLM_NO_PLUGIN_ID;
    return loaded[inIndex].id();
}

// Compares with the canonical path, so a relative or symlinked inPath does not match.
XPLM_API XPLMPluginID XPLMFindPluginByPath(const char* inPath) {
    SIMHOST_SDK_ENTRY(XPLM_NO_PLUGIN_ID);
    if (!inPath) return XPLM_NO_PLUGIN_ID;
    for (simhost::Plugin plugin : simhost::Host::instance().plugins())
        if (findRecord(plugin.id())->info.filePath == inPath) return plugin.id();
    return XPLM_NO_PLUGIN_ID;
}

XPLM_API XPLMPluginID XPLMFindPluginBySignature(const char* inSignature) {
    SIMHOST_SDK_ENTRY(XPLM_NO_PLUGIN_ID);
    if (!inSignature) return XPLM_NO_PLUGIN_ID;
    const auto plugin = simhost::Host::instance().findPlugin(inSignature);
    return plugin ? plugin->id() : XPLM_NO_PLUGIN_ID;
}

// An unknown or unloaded ID yields empty strings. Output buffers are assumed to hold 256 bytes, or
// 512 for the file path.
XPLM_API void XPLMGetPluginInfo(XPLMPluginID inPlugin, char* outName, char* outFilePath,
                                char* outSignature, char* outDescription) {
    SIMHOST_SDK_ENTRY();
    simhost::PluginInfo info;
    if (inPlugin == XPLM_PLUGIN_XPLANE) {
        info = {"X-Plane", "xplane", "X-Plane", simhost::Host::instance().simRoot()};
    } else if (const auto* record = findRecord(inPlugin)) {
        info = record->info;
    }
    simhost::copyText(outName, info.name, 256);
    simhost::copyText(outFilePath, info.filePath, 512);
    simhost::copyText(outSignature, info.signature, 256);
    simhost::copyText(outDescription, info.description, 256);
}

XPLM_API int XPLMIsPluginEnabled(XPLMPluginID inPluginID) {
    SIMHOST_SDK_ENTRY(0);
    const auto* record = findRecord(inPluginID);
    return record && record->enabled ? 1 : 0;
}

XPLM_API void XPLMSendMessageToPlugin(XPLMPluginID inPlugin, int inMessage, void* inParam) {
    SIMHOST_SDK_ENTRY();
    // The sender is whichever plug-in is current at the call, XPLM_NO_PLUGIN_ID outside any.
    const XPLMPluginID from = simhost::detail::currentPlugin();
    // Messages reach enabled plug-ins only; XPLM_NO_PLUGIN_ID sends to all of them.
    for (simhost::Plugin plugin : simhost::Host::instance().plugins()) {
        if (inPlugin != XPLM_NO_PLUGIN_ID && plugin.id() != inPlugin) continue;
        auto* record = findRecord(plugin.id());
        if (record && record->enabled) simhost::deliver(*record, from, inMessage, inParam);
    }
}
