#include "core/AllDref.h"

#include <algorithm>
#include <mutex>

#include "core/UtcTimePoint.h"
#include "core/Log.h"
#include "core/SimulatorThread.h"
#include "rules/AircraftConfig.h"

// Entries 17 and 25 repeat entries 11 and 12; "postion" is how the published
// dataref spells it.
const std::array<const char*, 25> AllDref::builtinNames = {
    "sim/time/total_running_time_sec",
    "sim/flightmodel/failures/onground_any",
    "sim/cockpit/radios/nav1_hdef_dot",
    "sim/cockpit/radios/nav1_vdef_dot",
    "kelvo/glideward/position/altitude_msl_ft",
    "kelvo/glideward/position/altitude_agl_ft",
    "sim/flightmodel/position/phi",
    "sim/flightmodel/position/beta",
    "sim/weather/wind_direction_degt",
    "kelvo/glideward/wx/wind_speed_kn",
    "kelvo/glideward/postion/pitch_ground",
    "sim/flightmodel/position/indicated_airspeed",
    "kelvo/glideward/position/groundspeed_kn",
    "sim/flightmodel2/misc/gforce_normal",
    "kelvo/glideward/position/vertical_speed_agl_fpm",
    "kelvo/glideward/position/vertical_speed_msl_fpm",
    "kelvo/glideward/postion/pitch_ground",
    "sim/flightmodel/position/latitude",
    "sim/flightmodel/position/longitude",
    "kelvo/glideward/position/true_track",
    "sim/cockpit/radios/nav1_freq_hz",
    "sim/flightmodel/position/y_agl",
    "sim/time/is_in_replay",
    "sim/flightmodel/position/vh_ind_fpm",
    "sim/flightmodel/position/indicated_airspeed",
};

namespace {
using ReadLock = std::shared_lock<std::shared_mutex>;
using WriteLock = std::unique_lock<std::shared_mutex>;

// The profile's replacement for a name, or the name itself. Only the main
// thread changes the profile, so it reads without the profile lock; every
// other thread takes it (and must not hold it already).
std::string replacementFor(const std::string& name) {
    const auto search = [&name]() -> std::string {
        for (const auto& [replaced, replacement] : AircraftConfig::Instance()->replaceDref)
            if (replaced == name) return replacement;
        return name;
    };
    if (gw::onSimulatorThread()) return search();
    std::lock_guard<std::mutex> guard(profileMutex());
    return search();
}
}  // namespace

namespace {
// A text slot's values are its characters, any other slot's its numbers.
bool isText(int type) { return type == xplmType_Data; }
}  // namespace

AllDref::AllDref(Role role) : role(role) {
    if (role == Role::Live) layout = builtinLayout();
}

std::shared_ptr<const AllDref::Layout> AllDref::builtinLayout() {
    static const std::shared_ptr<const Layout> builtins = [] {
        auto made = std::make_shared<Layout>();
        for (const char* name : builtinNames) {
            const auto held = [name](const Slot& slot) { return slot.name == name; };
            if (std::any_of(made->slots.begin(), made->slots.end(), held)) continue;
            made->slots.push_back(Slot{name, nullptr, 0, true});
            made->counts.push_back(0);
        }
        made->unresolved = true;
        return made;
    }();
    return builtins;
}

AllDref::AllDref(const AllDref& other) {
    ReadLock source(other.lock);
    timestamp = other.timestamp;
    layout = other.layout;
    lists = other.lists;
    numbers = other.numbers;
    texts = other.texts;
}

AllDref AllDref::workerCopy() {
    AllDref copy(*this);
    copy.namesGoTo = this;
    return copy;
}

AllDref AllDref::gatheringFor(AllDref& live) {
    AllDref gathering;
    gathering.namesGoTo = &live;
    return gathering;
}

AllDref* AllDref::liveSource() { return role == Role::Live ? this : namesGoTo; }

AllDref::AllDref(AllDref&& other) noexcept {
    WriteLock source(other.lock);
    role = other.role;
    namesGoTo = other.namesGoTo;
    timestamp = other.timestamp;
    layout = std::move(other.layout);
    lists = other.lists;
    numbers = std::move(other.numbers);
    texts = std::move(other.texts);
    pending = std::move(other.pending);
    unknown = std::move(other.unknown);
}

AllDref& AllDref::operator=(const AllDref& other) {
    if (this == &other) return *this;
    AllDref copy(other);  // never two snapshot locks at once
    return *this = std::move(copy);
}

AllDref& AllDref::operator=(AllDref&& other) noexcept {
    if (this == &other) return *this;
    AllDref taken(Role::Recorded);
    {
        WriteLock source(other.lock);
        taken.timestamp = other.timestamp;
        taken.layout = std::move(other.layout);
        taken.lists = other.lists;
        taken.numbers = std::move(other.numbers);
        taken.texts = std::move(other.texts);
        taken.pending = std::move(other.pending);
        taken.unknown = std::move(other.unknown);
    }
    WriteLock target(lock);
    timestamp = taken.timestamp;
    layout = std::move(taken.layout);
    lists = taken.lists;
    numbers = std::move(taken.numbers);
    texts = std::move(taken.texts);
    pending = std::move(taken.pending);
    unknown = std::move(taken.unknown);
    return *this;
}

void AllDref::init(std::vector<std::string> extraNames) {
    Log(DEBUG, "Init datarefs_begin");
    clearAdditonalList();
    // Every name is looked up: one the simulator does not know (yet) is left
    // out with its log line, once, and the first of them ends init once the
    // others are held.
    std::vector<AdditionalDatarefNotFoundException> unknownNames;
    const auto add = [this, &unknownNames](std::string name) {
        const auto same = [&name](const AdditionalDatarefNotFoundException& e) { return e.name() == name; };
        if (std::any_of(unknownNames.begin(), unknownNames.end(), same)) return;
        try {
            getAdditional(std::move(name), false);
        } catch (const AdditionalDatarefNotFoundException& e) {
            unknownNames.push_back(e);
        }
    };
    for (const char* name : builtinNames) add(name);
    for (auto& name : extraNames) add(std::move(name));
    if (!unknownNames.empty()) throw unknownNames.front();
    Log(DEBUG, "Init datarefs_end(%i)", 0);
}

void AllDref::clearAdditonalList() {
    Log(DEBUG, "Clearing additional dataref list");
    WriteLock guard(lock);
    layout.reset();
    ++lists;
    numbers.clear();
    texts.clear();
    // Names workers asked for belong to the list being dropped (the previous
    // aircraft's profile): a new start does not add them. The names looked up
    // in vain stay remembered: the same profile applied again (each reading
    // of its file) does not log them again.
    pending.clear();
}

void AllDref::update() {
    if (!gw::onSimulatorThread()) {
        Log(ERROR, "Dataref snapshot refresh refused off the simulator thread");
        return;
    }
    WriteLock guard(lock);
    addPendingNames();
    if (layout && layout->unresolved) resolveSlots();
    readAllSlots();
    timestamp = gw::utcTimePointNow();
}

void AllDref::takeNamesOf(const AllDref& names) {
    if (!gw::onSimulatorThread()) {
        Log(ERROR, "Dataref snapshot names refused off the simulator thread");
        return;
    }
    if (this == &names) return;
    std::shared_ptr<const Layout> taken;
    std::vector<std::string> takenUnknown;
    {
        ReadLock source(names.lock);
        taken = names.layout;
        takenUnknown = names.unknown;
    }
    WriteLock guard(lock);
    layout = std::move(taken);
    ++lists;
    // Names asked for belong to the list being replaced, as at a re-initialisation.
    pending.clear();
    for (const std::string& name : takenUnknown) rememberUnknown(name);
    if (layout && layout->unresolved) resolveSlots();
    readAllSlots();
}

void AllDref::readAllSlots() {
    // Refilled in place: the buffers keep their room from one refresh to the next.
    numbers.clear();
    texts.clear();
    if (!layout) return;
    dropWithdrawnSlots();
    std::shared_ptr<Layout> changed;  // made only when a count differs
    for (std::size_t i = 0; i < layout->slots.size(); ++i) {
        const std::uint8_t count = readSlot(layout->slots[i]);
        if (count == layout->counts[i]) continue;
        if (!changed) changed = std::make_shared<Layout>(*layout);
        changed->counts[i] = count;
    }
    if (changed) layout = std::move(changed);
}

void AllDref::dropWithdrawnSlots() {
    // A dataref whose publisher unregistered it (an aircraft's plug-in reloaded
    // or gone) keeps its handle, which reads 0: no value of it is read from
    // here, and reads through the replacements take the simulator's own, as
    // for a name never published, until the main loop's check takes it again.
    std::shared_ptr<Layout> kept;  // made only when a slot is dropped
    for (std::size_t i = 0; i < layout->slots.size(); ++i) {
        const Slot& slot = layout->slots[i];
        if (slot.builtin || !slot.resolved() || XPLMIsDataRefGood(slot.dataRef) != 0) {
            if (kept) {
                kept->slots.push_back(slot);
                kept->counts.push_back(layout->counts[i]);
            }
            continue;
        }
        if (!kept) {
            kept = std::make_shared<Layout>();
            kept->slots.assign(layout->slots.begin(), layout->slots.begin() + static_cast<std::ptrdiff_t>(i));
            kept->counts.assign(layout->counts.begin(), layout->counts.begin() + static_cast<std::ptrdiff_t>(i));
            kept->unresolved = layout->unresolved;
        }
        rememberUnknown(slot.name);
        Log(ERROR, "Live snapshot drops the dataref no longer published: '%s'", slot.name.c_str());
    }
    if (kept) layout = std::move(kept);
}

std::uint8_t AllDref::readSlot(const Slot& slot) {
    std::string text;
    const std::size_t read = readDataref(slot.dataRef, slot.type, numbers, text);
    if (!isText(slot.type)) return static_cast<std::uint8_t>(read);
    texts += text;
    return static_cast<std::uint8_t>(text.size());
}

void AllDref::addPendingNames() {
    for (auto& name : pending) {
        if (find(name) >= 0 || lookedUpInVainLocked(name)) continue;
        ManagedDataref holder;
        holder.init(name);  // an unknown name logs its ERROR line and is dropped
        if (holder.type() != 0)
            append({name, holder.dataRef(), holder.type()});
        else
            rememberUnknown(name);
    }
    pending.clear();
}

void AllDref::resolveSlots() {
    auto resolved = std::make_shared<Layout>();
    for (std::size_t i = 0; i < layout->slots.size(); ++i) {
        Slot slot = layout->slots[i];
        if (!slot.resolved()) {
            if (lookedUpInVainLocked(slot.name)) continue;
            ManagedDataref holder;
            holder.init(slot.name);  // an unknown name logs its ERROR line and is dropped
            if (holder.type() == 0) {
                rememberUnknown(slot.name);
                continue;
            }
            slot.dataRef = holder.dataRef();
            slot.type = holder.type();
        }
        resolved->slots.push_back(std::move(slot));
        resolved->counts.push_back(layout->counts[i]);
    }
    layout = std::move(resolved);
}

void AllDref::resolveSlot(std::size_t index, XPLMDataRef dataRef, int type) {
    auto changed = std::make_shared<Layout>(*layout);
    changed->slots[index].dataRef = dataRef;
    changed->slots[index].type = type;
    changed->unresolved = std::any_of(changed->slots.begin(), changed->slots.end(),
                                      [](const Slot& slot) { return !slot.resolved(); });
    // The slot's values go where its place in the list puts them.
    const Place place = placeOf(index);
    std::vector<float> read;
    std::string text;
    const std::size_t count = readDataref(dataRef, type, read, text);
    if (isText(type)) {
        texts.insert(place.text, text);
        changed->counts[index] = static_cast<std::uint8_t>(text.size());
    } else {
        numbers.insert(numbers.begin() + static_cast<std::ptrdiff_t>(place.number), read.begin(), read.end());
        changed->counts[index] = static_cast<std::uint8_t>(count);
    }
    layout = std::move(changed);
}

void AllDref::append(Slot slot) {
    unknown.erase(std::remove(unknown.begin(), unknown.end(), slot.name), unknown.end());
    const auto named = [&slot](const char* builtin) { return slot.name == builtin; };
    slot.builtin = std::any_of(builtinNames.begin(), builtinNames.end(), named);
    auto grown = layout ? std::make_shared<Layout>(*layout) : std::make_shared<Layout>();
    grown->counts.push_back(readSlot(slot));
    grown->slots.push_back(std::move(slot));
    layout = std::move(grown);
}

AllDref::Place AllDref::placeOf(std::size_t index) const {
    Place place;
    for (std::size_t i = 0; i < index; ++i)
        (isText(layout->slots[i].type) ? place.text : place.number) += layout->counts[i];
    return place;
}

ManagedDataref AllDref::holderAt(std::size_t index) const {
    const Place place = placeOf(index);
    const Slot& slot = layout->slots[index];
    const std::size_t count = layout->counts[index];
    if (isText(slot.type))
        return ManagedDataref(slot.name, slot.dataRef, slot.type, nullptr, 0, texts.substr(place.text, count));
    return ManagedDataref(slot.name, slot.dataRef, slot.type, numbers.data() + place.number, count, std::string());
}

std::optional<double> AllDref::heldNumber(const std::string& name, int element) const {
    ReadLock guard(lock);
    const int index = find(name);
    if (index < 0 || element < 0) return std::nullopt;
    const auto slot = static_cast<std::size_t>(index);
    if (isText(layout->slots[slot].type) || static_cast<std::size_t>(element) >= layout->counts[slot])
        return std::nullopt;
    return numbers[placeOf(slot).number + static_cast<std::size_t>(element)];
}

ManagedDataref AllDref::getAdditional(std::string name, bool resolveAlias) {
    if (resolveAlias) {
        const std::string replacement = replacementFor(name);
        if (replacement != name) return replacementOrOwn(replacement, name);
    }
    return holderFor(std::move(name));
}

ManagedDataref AllDref::replacementOrOwn(const std::string& replacement, const std::string& own) {
    // A replacement the simulator does not publish (yet), or that a sample
    // was recorded without, would cost every reading of the aircraft's own
    // dataref its value: those moments read the simulator's own instead.
    if (mayHold(replacement)) {
        try {
            return holderFor(replacement);
        } catch (const AdditionalDatarefNotFoundException&) {
        }
    }
    return holderFor(own);
}

bool AllDref::mayHold(const std::string& name) {
    {
        ReadLock guard(lock);
        if (find(name) >= 0) return true;
    }
    // Names are looked up on the simulator thread, and by the live snapshot
    // at its next refresh: a recorded sample on another thread holds what it
    // recorded.
    const AllDref* live = liveSource();
    if (live == nullptr) {
        if (!gw::onSimulatorThread()) return false;
        live = this;
    }
    // A name looked up in vain is not looked up again (its line was logged
    // once); the main loop adds it once it is published.
    return !live->lookedUpInVain(name);
}

bool AllDref::lookedUpInVain(const std::string& name) const {
    ReadLock guard(lock);
    return lookedUpInVainLocked(name);
}

bool AllDref::lookedUpInVainLocked(const std::string& name) const {
    return std::find(unknown.begin(), unknown.end(), name) != unknown.end();
}

void AllDref::rememberUnknown(const std::string& name) {
    if (!lookedUpInVainLocked(name)) unknown.push_back(name);
}

ManagedDataref AllDref::holderFor(std::string name) {
    {
        ReadLock guard(lock);
        const int index = find(name);
        if (index >= 0 && layout->slots[static_cast<std::size_t>(index)].resolved())
            return holderAt(static_cast<std::size_t>(index));
    }
    if (name.empty()) throw AdditionalDatarefNotFoundException(name);

    AllDref* live = liveSource();
    if (!gw::onSimulatorThread()) {
        // Only the main thread may ask the simulator. A recorded sample holds
        // what it recorded; the live snapshot, also for a worker's copy of it,
        // adds the name at its next refresh.
        if (role == Role::Live) {
            WriteLock guard(lock);
            const int index = find(name);
            if (index >= 0 && layout->slots[static_cast<std::size_t>(index)].resolved())
                return holderAt(static_cast<std::size_t>(index));
        }
        // A name held but not looked up yet is looked up at the next refresh.
        if (live != nullptr) live->askForName(name);
        throw AdditionalDatarefNotFoundException(name);
    }
    // A name read every cycle (a condition evaluated live, a component's
    // reading) is looked up in vain once, with its line; the main loop's
    // check takes it once it is published.
    if (live != nullptr && live->lookedUpInVain(name)) throw AdditionalDatarefNotFoundException(name);
    return lookUp(std::move(name));
}

ManagedDataref AllDref::lookUp(std::string name) {
    ManagedDataref holder;
    holder.init(name);
    if (holder.type() == 0) {
        // A recorded snapshot that looks names up for itself remembers them
        // for its reads through the replacements only.
        AllDref* live = liveSource();
        AllDref& remembering = live != nullptr ? *live : *this;
        WriteLock guard(remembering.lock);
        remembering.rememberUnknown(name);
        throw AdditionalDatarefNotFoundException(name);
    }
    WriteLock guard(lock);
    int index = find(name);  // another thread may have added it meanwhile
    if (index < 0) {
        append({name, holder.dataRef(), holder.type()});
        index = static_cast<int>(layout->slots.size()) - 1;
    } else if (!layout->slots[static_cast<std::size_t>(index)].resolved()) {
        resolveSlot(static_cast<std::size_t>(index), holder.dataRef(), holder.type());
    }
    return holderAt(static_cast<std::size_t>(index));
}

double AllDref::valueOf(const std::string& name) const {
    if (const std::optional<double> held = heldNumber(name)) return *held;
    AllDref copy(*this);
    return copy.getAdditional(name, false).val();
}

void AllDref::askForName(const std::string& name) {
    if (role != Role::Live) return;
    WriteLock guard(lock);
    if (find(name) >= 0 || lookedUpInVainLocked(name)) return;
    if (std::find(pending.begin(), pending.end(), name) != pending.end()) return;
    pending.push_back(name);
    Log(DEBUG, "Dataref %s is added to the live snapshot at its next refresh", name.c_str());
}

std::vector<std::string> AllDref::takePublished(const std::vector<std::string>& wanted) {
    if (!gw::onSimulatorThread()) return {};
    std::vector<std::string> names;
    {
        ReadLock guard(lock);
        names = unknown;
        for (const std::string& name : wanted)
            if (find(name) < 0 && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    }
    std::vector<std::string> taken;
    for (const std::string& name : names) {
        // Asked quietly: the snapshot logged the name's absence once.
        if (!datarefPublished(name)) continue;
        try {
            lookUp(name);
            taken.push_back(name);
        } catch (const AdditionalDatarefNotFoundException&) {
        }
    }
    return taken;
}

std::uint64_t AllDref::listsReplaced() const {
    ReadLock guard(lock);
    return lists;
}

boost::posix_time::ptime AllDref::getTimestamp() const {
    ReadLock guard(lock);
    return timestamp;
}

std::vector<std::string> AllDref::heldNames() const {
    ReadLock guard(lock);
    std::vector<std::string> names;
    if (!layout) return names;
    names.reserve(layout->slots.size());
    for (const Slot& slot : layout->slots) names.push_back(slot.name);
    return names;
}

std::vector<std::string> AllDref::pendingNames() const {
    ReadLock guard(lock);
    return pending;
}

int AllDref::find(const std::string& name) const {
    if (!layout) return -1;
    for (std::size_t i = 0; i < layout->slots.size(); ++i)
        if (layout->slots[i].name == name) return static_cast<int>(i);
    return -1;
}
