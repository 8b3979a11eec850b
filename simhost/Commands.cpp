// Simulator commands: creation by name, handlers before and after the
// simulator's own handling, and the begin / continue / end phases. A handler
// that returns 0 consumes the phase: no later handler and no simulator action.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "XPLMUtilities.h"
#include "simhost/Context.h"
#include "simhost/Handles.h"
#include "simhost/Host.h"
#include "simhost/Modules.h"

namespace simhost {
namespace detail {
namespace {

// Commands live in a handle table with a name index, and each keeps its handlers in registration
// order. dispatch runs the live before-handlers; only if none returned 0 does it count the phase
// as reaching the simulator and run the after-handlers, where a 0 merely stops the later ones.
// begin raises a held count and sends Begin, continueHeldCommands sends Continue to each command
// still held, and end sends End only while the count is above zero. Handlers are shared so that a
// dispatch walking a copy keeps them alive, and their live flag lets a removal take effect
// mid-dispatch.
struct Handler {
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    XPLMCommandCallback_f callback = nullptr;
    bool before = false;
    void* refcon = nullptr;
    // Cleared on unregister or drop, so a dispatch already walking an older copy of the list skips
    // the handler.
    bool live = true;
};

struct Command {
    std::string name;
    std::string description;
    std::vector<std::shared_ptr<Handler>> handlers;  // in registration order
    // Counts phases that no before-handler consumed; one XPLMCommandOnce adds two, one for Begin
    // and one for End.
    int reachedSimulator = 0;
    // Nests: two begins need two ends before Continue stops being sent.
    int held = 0;  // begun and not yet ended
};

struct Commands {
    HandleTable<Command> commands;
    std::unordered_map<std::string, XPLMCommandRef> byName;
};

Commands& state() {
    static Commands* instance = new Commands;
    return *instance;
}

Command* findCommand(XPLMCommandRef ref) { return state().commands.find(ref); }

// Unknown names throw for the test API, whereas the SDK entry points take handles and quietly
// ignore unknown ones.
XPLMCommandRef requireCommand(const std::string& name) {
    const auto it = state().byName.find(name);
    if (it == state().byName.end()) throw std::out_of_range("unknown command: " + name);
    return it->second;
}

// Returns false when a handler consumed the phase.
bool runHandlers(XPLMCommandRef ref, const std::vector<std::shared_ptr<Handler>>& handlers, bool before,
                 XPLMCommandPhase phase) {
    for (const auto& handler : handlers) {
        if (!handler->live || handler->before != before) continue;
        auto callback = handler->callback;
        void* refcon = handler->refcon;
        // Fallback 1: a handler that throws is recorded as a fault and treated as letting the
        // phase go on.
        const int goOn = callPlugin(handler->owner, "command handler", 1, [&] { return callback(ref, phase, refcon); });
        if (goOn == 0) return false;
    }
    return true;
}

void dispatch(XPLMCommandRef ref, XPLMCommandPhase phase) {
    Command* command = findCommand(ref);
    if (!command) return;
    // Handlers may (un)register handlers while they run: walk a copy.
    const std::vector<std::shared_ptr<Handler>> handlers = command->handlers;
    if (!runHandlers(ref, handlers, true, phase)) return;
    ++command->reachedSimulator;
    runHandlers(ref, handlers, false, phase);
}

void begin(XPLMCommandRef ref) {
    Command* command = findCommand(ref);
    if (!command) return;
    ++command->held;
    dispatch(ref, xplm_CommandBegin);
}

void end(XPLMCommandRef ref) {
    Command* command = findCommand(ref);
    // An end with nothing held is ignored, so an unmatched end dispatches no End phase.
    if (!command || command->held == 0) return;
    --command->held;
    dispatch(ref, xplm_CommandEnd);
}

CommandView view(XPLMCommandRef ref, const Command& command) {
    CommandView v;
    v.ref = ref;
    v.name = command.name;
    v.description = command.description;
    v.reachedSimulator = command.reachedSimulator;
    // Before-handlers come first, then after-handlers, each in registration order, which is the
    // order dispatch runs them in.
    for (bool before : {true, false})
        for (const auto& h : command.handlers)
            if (h->live && h->before == before) v.handlers.push_back({h->owner, h->before, h->callback, h->refcon});
    return v;
}

}  // namespace

void resetCommands() {
    state().commands.clear();
    state().byName.clear();
}

void continueHeldCommands() {
    for (XPLMCommandRef ref : state().commands.handles()) {
        const Command* command = findCommand(ref);
        if (command && command->held > 0) dispatch(ref, xplm_CommandContinue);
    }
}

void runCommandOnce(XPLMCommandRef ref) {
    // No Continue phase falls between the two calls, and for an unknown handle both return at
    // once.
    begin(ref);
    end(ref);
}

std::string commandName(XPLMCommandRef ref) {
    const Command* command = findCommand(ref);
    return command ? command->name : std::string();
}

int countCommandHandlersOf(XPLMPluginID owner) {
    int count = 0;
    state().commands.forEach([&](void*, const Command& command) {
        for (const auto& h : command.handlers)
            if (h->live && h->owner == owner) ++count;
    });
    return count;
}

void dropCommandHandlersOf(XPLMPluginID owner) {
    state().commands.forEach([&](void*, Command& command) {
        auto& handlers = command.handlers;
        for (const auto& h : handlers)
            if (h->owner == owner) h->live = false;
        handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [](const auto& h) { return !h->live; }),
                       handlers.end());
    });
}

}  // namespace detail

std::optional<CommandView> Host::command(const std::string& name) const {
    const auto it = detail::state().byName.find(name);
    if (it == detail::state().byName.end()) return std::nullopt;
    // Dereferenced directly because byName and the table are filled and cleared together, so a
    // name that is found has an entry.
    return detail::view(it->second, *detail::findCommand(it->second));
}

std::vector<CommandView> Host::commands() const {
    std::vector<CommandView> result;
    detail::state().commands.forEach(
        [&](void* ref, const detail::Command& command) { result.push_back(detail::view(ref, command)); });
    return result;
}

// An unknown name throws std::out_of_range before any phase runs.
void Host::commandOnce(const std::string& name) { detail::runCommandOnce(detail::requireCommand(name)); }
void Host::commandBegin(const std::string& name) { detail::begin(detail::requireCommand(name)); }
void Host::commandEnd(const std::string& name) { detail::end(detail::requireCommand(name)); }

}  // namespace simhost

using simhost::detail::findCommand;

XPLM_API XPLMCommandRef XPLMFindCommand(const char* inName) {
    SIMHOST_SDK_ENTRY(nullptr);
    if (!inName) return nullptr;
    const auto& byName = simhost::detail::state().byName;
    const auto it = byName.find(inName);
    return it == byName.end() ? nullptr : it->second;
}

XPLM_API XPLMCommandRef XPLMCreateCommand(const char* inName, const char* inDescription) {
    SIMHOST_SDK_ENTRY(nullptr);
    // A null or empty name creates nothing.
    if (!inName || !*inName) return nullptr;
    auto& s = simhost::detail::state();
    // Creating an existing command returns it, description unchanged.
    if (const auto it = s.byName.find(inName); it != s.byName.end()) return it->second;
    auto command = std::make_unique<simhost::detail::Command>();
    command->name = inName;
    command->description = inDescription ? inDescription : "";
    XPLMCommandRef ref = s.commands.add(std::move(command));
    s.byName.emplace(inName, ref);
    return ref;
}

XPLM_API void XPLMCommandBegin(XPLMCommandRef inCommand) {
    SIMHOST_SDK_ENTRY();
    simhost::detail::begin(inCommand);
}

XPLM_API void XPLMCommandEnd(XPLMCommandRef inCommand) {
    SIMHOST_SDK_ENTRY();
    simhost::detail::end(inCommand);
}

XPLM_API void XPLMCommandOnce(XPLMCommandRef inCommand) {
    SIMHOST_SDK_ENTRY();
    simhost::detail::runCommandOnce(inCommand);
}

XPLM_API void XPLMRegisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                         int inBefore, void* inRefcon) {
    SIMHOST_SDK_ENTRY();
    simhost::detail::Command* command = findCommand(inComand);
    // Duplicate registrations are kept: the same callback, phase and refcon added twice runs twice
    // per phase.
    if (!command || !inHandler) return;
    auto handler = std::make_shared<simhost::detail::Handler>();
    // The owner is the plug-in of the innermost running callback, or the test-chosen caller
    // outside callbacks; the drop and count functions match on it.
    handler->owner = simhost::detail::currentPlugin();
    handler->callback = inHandler;
    handler->before = inBefore != 0;
    handler->refcon = inRefcon;
    command->handlers.push_back(std::move(handler));
}

XPLM_API void XPLMUnregisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                           int inBefore, void* inRefcon) {
    SIMHOST_SDK_ENTRY();
    simhost::detail::Command* command = findCommand(inComand);
    if (!command) return;
    auto& handlers = command->handlers;
    // Matches on callback, before flag and refcon, not on owner. Only the first match in
    // registration order is removed, so of two identical registrations one remains.
    const auto it = std::find_if(handlers.begin(), handlers.end(), [&](const auto& h) {
        return h->callback == inHandler && h->before == (inBefore != 0) && h->refcon == inRefcon;
    });
    if (it == handlers.end()) return;
    (*it)->live = false;  // a dispatch under way skips it from now on
    handlers.erase(it);
}
