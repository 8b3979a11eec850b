// The dataref registry: lookup by name, type masks and writability, and the
// test API that defines, sets and reads datarefs by name.
#include "simhost/DataRefs.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "simhost/Context.h"
#include "simhost/Handles.h"
#include "simhost/Host.h"
#include "simhost/Modules.h"

namespace simhost {
namespace detail {
namespace {

// Keeps every dataref in a handle table with a name index. There are three kinds: simulator values
// the host defines, shared data that plug-ins subscribe to, and accessors whose values come from a
// plug-in's callbacks. Redefining a simulator dataref overwrites its entry in place, so handles
// that plug-ins already hold stay valid. Host::set writes only host-owned kinds and notifies
// shared subscribers, while Host::get and its array forms read through the SDK functions, so
// accessor values pass through plug-in code. Dropping a plug-in marks its accessor entries dead
// without freeing names or handles, and every lookup then answers null for them. The mask names
// any scalar type.
constexpr int kScalarTypes = xplmType_Int | xplmType_Float | xplmType_Double;

struct Registry {
    HandleTable<DataRefEntry> entries;
    std::unordered_map<std::string, XPLMDataRef> byName;
    // Counts every XPLMFindDataRef call, null names and misses included; Host::dataRef does not
    // add to it.
    std::uint64_t lookups = 0;  // XPLMFindDataRef calls
};

Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// Throws out_of_range for an unknown or dead name, and logic_error for an accessor entry or one
// lacking every type in typeBits; simulator and shared entries pass. The what argument only words
// the message.
DataRefEntry& requireHostOwned(const std::string& name, int typeBits, const char* what) {
    DataRefEntry* entry = findEntry(name);
    if (!entry || !entry->live) throw std::out_of_range("unknown dataref: " + name);
    if (entry->kind == DataRefKind::Accessor)
        throw std::logic_error(name + " is published by plug-in " + std::to_string(entry->owner) +
                               "; write it through XPLMSetData*");
    if (!(entry->types & typeBits))
        throw std::logic_error(name + " is not " + what + " (types " + std::to_string(entry->types) + ")");
    return *entry;
}

XPLMDataRef requireHandle(const std::string& name) {
    DataRefEntry* entry = findEntry(name);
    if (!entry || !entry->live) throw std::out_of_range("unknown dataref: " + name);
    return handleOf(name);
}

}  // namespace

DataRefEntry* findEntry(XPLMDataRef handle) { return registry().entries.find(handle); }

DataRefEntry* findEntry(const std::string& name) { return findEntry(handleOf(name)); }

XPLMDataRef addEntry(DataRefEntry entry) {
    Registry& r = registry();
    const std::string name = entry.name;
    XPLMDataRef handle = r.entries.add(std::make_unique<DataRefEntry>(std::move(entry)));
    // operator[] replaces any earlier mapping for the name, and the older entry stays in the table
    // under its own handle.
    r.byName[name] = handle;
    return handle;
}

XPLMDataRef handleOf(const std::string& name) {
    const auto& byName = registry().byName;
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

void defineSimulatorDataRef(const std::string& name, int types, bool writable, int size) {
    DataRefEntry fresh;
    fresh.name = name;
    fresh.kind = DataRefKind::Simulator;
    fresh.types = types;
    fresh.writable = writable;
    // A negative size counts as zero, and each array type the mask includes gets that many zeros.
    const auto count = static_cast<std::size_t>(std::max(size, 0));
    if (types & xplmType_FloatArray) fresh.floats.assign(count, 0.0f);
    if (types & xplmType_IntArray) fresh.ints.assign(count, 0);
    if (types & xplmType_Data) fresh.bytes.assign(count, 0);
    // Any existing entry is replaced whole, whatever its kind, so its subscribers and accessors go
    // with it.
    if (DataRefEntry* existing = findEntry(name)) {
        *existing = std::move(fresh);  // keeps the handle that readers already hold
    } else {
        addEntry(std::move(fresh));
    }
}

void setSimulatorValue(const std::string& name, double value) {
    // The clock's dataref updates come through here, and they throw the same way when a name is
    // not defined.
    requireHostOwned(name, kScalarTypes, "a scalar").scalar = value;
}

void setSimulatorFloats(const std::string& name, const std::vector<float>& values) {
    requireHostOwned(name, xplmType_FloatArray, "a float array").floats = values;
}

void setSimulatorInts(const std::string& name, const std::vector<int>& values) {
    requireHostOwned(name, xplmType_IntArray, "an int array").ints = values;
}

void notifySubscribers(DataRefEntry& entry, XPLMPluginID writer) {
    const std::vector<Subscription> subscribers = entry.subscribers;  // callbacks may unshare
    for (const Subscription& s : subscribers) {
        // The writer's own subscription and null callbacks are skipped: when plug-in 3 writes to
        // data that plug-ins 3 and 5 share, only plug-in 5's callback is called.
        if (s.owner == writer || !s.notify) continue;
        auto notify = s.notify;
        void* refcon = s.refcon;
        callPluginVoid(s.owner, "shared data notification", [&] { notify(refcon); });
    }
}

void resetDataRefs() {
    Registry& r = registry();
    r.entries.clear();
    r.byName.clear();
    // The lookup count restarts along with the registry.
    r.lookups = 0;
}

int countDataAccessorsOf(XPLMPluginID owner) {
    int count = 0;
    registry().entries.forEach([&](void*, const DataRefEntry& e) {
        // Only live accessor entries count, so dropped ones are excluded.
        if (e.kind == DataRefKind::Accessor && e.live && e.owner == owner) ++count;
    });
    return count;
}

int countSharedDataOf(XPLMPluginID owner) {
    int count = 0;
    registry().entries.forEach([&](void*, const DataRefEntry& e) {
        // Counts each matching subscription across all entries, so a single entry can add more
        // than one.
        count += static_cast<int>(std::count_if(e.subscribers.begin(), e.subscribers.end(),
                                                [&](const Subscription& s) { return s.owner == owner; }));
    });
    return count;
}

void dropDataRefsOf(XPLMPluginID owner) {
    registry().entries.forEach([&](void*, DataRefEntry& e) {
        // An accessor entry keeps its name and handle but turns dead and loses its callbacks, and
        // the owner's subscriptions are removed from every entry of any kind.
        if (e.kind == DataRefKind::Accessor && e.owner == owner) {
            e.live = false;
            e.accessors = {};
        }
        e.subscribers.erase(std::remove_if(e.subscribers.begin(), e.subscribers.end(),
                                           [&](const Subscription& s) { return s.owner == owner; }),
                            e.subscribers.end());
    });
}

}  // namespace detail

using detail::DataRefEntry;
using detail::DataRefKind;

void Host::defineDataRef(const std::string& name, int types, bool writable, int size) {
    // An empty name, or a type mask of zero or below, throws invalid_argument.
    if (name.empty() || types <= 0) throw std::invalid_argument("a dataref needs a name and a type");
    DataRefEntry* existing = detail::findEntry(name);
    // Live shared or accessor entries refuse a redefinition; any other entry may be redefined.
    if (existing && existing->kind != DataRefKind::Simulator && existing->live)
        throw std::logic_error(name + (existing->kind == DataRefKind::Shared
                                           ? std::string(" is shared data of plug-ins")
                                           : " is already published by plug-in " + std::to_string(existing->owner)));
    detail::defineSimulatorDataRef(name, types, writable, size);
}

bool Host::hasDataRef(const std::string& name) const { return dataRef(name) != nullptr; }

XPLMDataRef Host::dataRef(const std::string& name) const {
    // As XPLMFindDataRef answers, without counting as a plug-in's lookup.
    const DataRefEntry* entry = detail::findEntry(name);
    return entry && entry->live ? detail::handleOf(name) : nullptr;
}

std::uint64_t Host::dataRefLookups() const { return detail::registry().lookups; }

// Goes through the SDK call, so an unknown name gives xplmType_Unknown rather than throwing.
int Host::dataRefTypes(const std::string& name) const { return XPLMGetDataRefTypes(dataRef(name)); }

void Host::set(const std::string& name, double value) {
    DataRefEntry& entry = detail::requireHostOwned(name, detail::kScalarTypes, "a scalar");
    entry.scalar = value;
    // Notified with XPLM_PLUGIN_XPLANE as the writer, so only a subscription with that id is
    // skipped.
    if (entry.kind == DataRefKind::Shared) detail::notifySubscribers(entry, XPLM_PLUGIN_XPLANE);
}

void Host::set(const std::string& name, int index, double value) {
    DataRefEntry& entry =
        detail::requireHostOwned(name, xplmType_FloatArray | xplmType_IntArray, "an array");
    // An entry that offers both array types is written as floats.
    const bool isFloat = (entry.types & xplmType_FloatArray) != 0;
    const std::size_t size = isFloat ? entry.floats.size() : entry.ints.size();
    // The index must lie inside the current size, because this setter never grows the array.
    if (index < 0 || static_cast<std::size_t>(index) >= size)
        throw std::out_of_range(name + " has no element " + std::to_string(index));
    if (isFloat)
        entry.floats[index] = static_cast<float>(value);
    else
        entry.ints[index] = static_cast<int>(value);
    if (entry.kind == DataRefKind::Shared) detail::notifySubscribers(entry, XPLM_PLUGIN_XPLANE);
}

void Host::set(const std::string& name, const std::vector<float>& values) {
    DataRefEntry& entry = detail::requireHostOwned(name, xplmType_FloatArray, "a float array");
    entry.floats = values;
    if (entry.kind == DataRefKind::Shared) detail::notifySubscribers(entry, XPLM_PLUGIN_XPLANE);
}

void Host::set(const std::string& name, const std::vector<int>& values) {
    DataRefEntry& entry = detail::requireHostOwned(name, xplmType_IntArray, "an int array");
    entry.ints = values;
    if (entry.kind == DataRefKind::Shared) detail::notifySubscribers(entry, XPLM_PLUGIN_XPLANE);
}

void Host::setText(const std::string& name, const std::string& text) {
    DataRefEntry& entry = detail::requireHostOwned(name, xplmType_Data, "byte data");
    // Empty data takes the text's length with no terminator. Otherwise the old size is kept and
    // zero-filled, and the text is cut to fit: in 8 bytes, a 2-letter text leaves 6 zeros and an
    // 11-letter one keeps only its first 8.
    if (entry.bytes.empty()) {
        entry.bytes.assign(text.begin(), text.end());
    } else {
        std::fill(entry.bytes.begin(), entry.bytes.end(), 0);
        std::copy_n(text.begin(), std::min(text.size(), entry.bytes.size()), entry.bytes.begin());
    }
    if (entry.kind == DataRefKind::Shared) detail::notifySubscribers(entry, XPLM_PLUGIN_XPLANE);
}

void Host::setBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    DataRefEntry& entry = detail::requireHostOwned(name, xplmType_Data, "byte data");
    entry.bytes = bytes;
    if (entry.kind == DataRefKind::Shared) detail::notifySubscribers(entry, XPLM_PLUGIN_XPLANE);
}

double Host::get(const std::string& name) const {
    XPLMDataRef handle = detail::requireHandle(name);
    const DataRefEntry& entry = *detail::findEntry(handle);
    // A plug-in may offer a type without a reader for it: take one it serves.
    const bool accessor = entry.kind == DataRefKind::Accessor;
    // For host-owned kinds the type bit alone decides; for accessors a reader must exist too.
    const auto offers = [&](int type, const void* reader) { return (entry.types & type) && (!accessor || reader); };
    const auto& a = entry.accessors;
    // Tried in the order double, float, int: an entry offering Int and Float with only readInt
    // registered is read through XPLMGetDatai.
    if (offers(xplmType_Double, reinterpret_cast<const void*>(a.readDouble))) return XPLMGetDatad(handle);
    if (offers(xplmType_Float, reinterpret_cast<const void*>(a.readFloat))) return XPLMGetDataf(handle);
    if (offers(xplmType_Int, reinterpret_cast<const void*>(a.readInt))) return XPLMGetDatai(handle);
    throw std::logic_error(name + " offers no scalar read (types " + std::to_string(entry.types) + ")");
}

std::vector<float> Host::getFloats(const std::string& name) const {
    XPLMDataRef handle = detail::requireHandle(name);
    // The first call, with a null destination, gets the count and the second fills the buffer. The
    // clamp keeps a negative or oversized answer from an accessor inside the buffer.
    std::vector<float> values(static_cast<std::size_t>(std::max(XPLMGetDatavf(handle, nullptr, 0, 0), 0)));
    const int read = XPLMGetDatavf(handle, values.data(), 0, static_cast<int>(values.size()));
    values.resize(static_cast<std::size_t>(std::clamp(read, 0, static_cast<int>(values.size()))));
    return values;
}

std::vector<int> Host::getInts(const std::string& name) const {
    XPLMDataRef handle = detail::requireHandle(name);
    std::vector<int> values(static_cast<std::size_t>(std::max(XPLMGetDatavi(handle, nullptr, 0, 0), 0)));
    const int read = XPLMGetDatavi(handle, values.data(), 0, static_cast<int>(values.size()));
    values.resize(static_cast<std::size_t>(std::clamp(read, 0, static_cast<int>(values.size()))));
    return values;
}

std::vector<unsigned char> Host::getBytes(const std::string& name) const {
    XPLMDataRef handle = detail::requireHandle(name);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::max(XPLMGetDatab(handle, nullptr, 0, 0), 0)));
    const int read = XPLMGetDatab(handle, bytes.data(), 0, static_cast<int>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::clamp(read, 0, static_cast<int>(bytes.size()))));
    return bytes;
}

std::string Host::getText(const std::string& name) const {
    const std::vector<unsigned char> bytes = getBytes(name);
    // Stops at the first zero byte, or takes all the bytes when there is none.
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    return std::string(bytes.begin(), end);
}

}  // namespace simhost

XPLM_API XPLMDataRef XPLMFindDataRef(const char* inDataRefName) {
    SIMHOST_SDK_ENTRY(nullptr);
    ++simhost::detail::registry().lookups;
    if (!inDataRefName) return nullptr;
    XPLMDataRef handle = simhost::detail::handleOf(inDataRefName);
    const auto* entry = simhost::detail::findEntry(handle);
    // Entries of dropped plug-ins answer null while their names still map to handles.
    return entry && entry->live ? handle : nullptr;
}

XPLM_API int XPLMIsDataRefGood(XPLMDataRef inDataRef) {
    SIMHOST_SDK_ENTRY(0);
    const auto* entry = simhost::detail::findEntry(inDataRef);
    // A handle kept from before a drop reports 0 here, although the table still holds its entry.
    return entry && entry->live ? 1 : 0;
}

XPLM_API XPLMDataTypeID XPLMGetDataRefTypes(XPLMDataRef inDataRef) {
    SIMHOST_SDK_ENTRY(xplmType_Unknown);
    const auto* entry = simhost::detail::findEntry(inDataRef);
    return entry && entry->live ? entry->types : xplmType_Unknown;
}

XPLM_API int XPLMCanWriteDataRef(XPLMDataRef inDataRef) {
    SIMHOST_SDK_ENTRY(0);
    const auto* entry = simhost::detail::findEntry(inDataRef);
    // Writability is checked without regard to type, so a write can still be refused for the type
    // it uses.
    return entry && entry->live && entry->writable ? 1 : 0;
}
