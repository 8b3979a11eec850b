#include "core/AllDref.h"

#include <algorithm>
#include <utility>
#include <mutex>
#include <unordered_set>

#include "core/LineAllowance.h"
#include "core/Log.h"
#include "core/SimulatorThread.h"
#include "core/UtcTimePoint.h"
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

// Room for `count` slots and as many again, within the holding room: a
// table grows by doubling, so that appending costs the same on average
// however many names are held.
std::size_t capacityFor(std::size_t count) {
    return std::max(count, std::min<std::size_t>(std::max<std::size_t>(32, 2 * count), AllDref::kMaxNamesHeld));
}

bool isBuiltin(const std::string& name) {
    const auto named = [&name](const char* builtin) { return name == builtin; };
    return std::any_of(AllDref::builtinNames.begin(), AllDref::builtinNames.end(), named);
}

// A holder of the dataref's current value that no snapshot keeps.
ManagedDataref readNow(const Slot& slot) {
    std::vector<float> numbers;
    std::string text;
    readDataref(slot.dataRef, slot.type, numbers, text);
    return ManagedDataref(slot.name, slot.dataRef, slot.type, numbers.data(), numbers.size(), text);
}
}  // namespace

AllDref::AllDref() = default;

AllDref::~AllDref() = default;

AllDref::AllDref(Role role) : role(role) {
    if (role == Role::Live) {
        table = builtinTable();
        held = table->size();
    }
}

std::shared_ptr<SlotTable> AllDref::builtinTable() {
    // Full from the start: a snapshot that adds a name to it makes its own.
    static const std::shared_ptr<SlotTable> builtins = [] {
        std::vector<std::string> names;
        for (const char* name : builtinNames)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
        auto table = std::make_shared<SlotTable>(names.size());
        for (std::string& name : names) table->append(Slot{std::move(name), nullptr, 0, true}, 0);
        return table;
    }();
    return builtins;
}

AllDref::AllDref(const AllDref& other) {
    ReadLock source(other.lock);
    timestamp = other.timestamp;
    table = other.table;
    held = other.held;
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

AllDref& AllDref::remembering() {
    AllDref* live = liveSource();
    return live != nullptr ? *live : *this;
}

SnapshotNames& AllDref::keep() {
    if (!kept) kept = std::make_unique<SnapshotNames>(role == Role::Live);
    return *kept;
}

AllDref::AllDref(AllDref&& other) noexcept {
    WriteLock source(other.lock);
    role = other.role;
    namesGoTo = other.namesGoTo;
    timestamp = other.timestamp;
    table = std::move(other.table);
    held = std::exchange(other.held, 0);
    lists = other.lists;
    numbers = std::move(other.numbers);
    texts = std::move(other.texts);
    kept = std::move(other.kept);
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
        taken.table = std::move(other.table);
        taken.held = std::exchange(other.held, 0);
        taken.lists = other.lists;
        taken.numbers = std::move(other.numbers);
        taken.texts = std::move(other.texts);
        taken.kept = std::move(other.kept);
    }
    WriteLock target(lock);
    timestamp = taken.timestamp;
    table = std::move(taken.table);
    held = taken.held;
    lists = taken.lists;
    numbers = std::move(taken.numbers);
    texts = std::move(taken.texts);
    kept = std::move(taken.kept);
    return *this;
}

void AllDref::init(std::vector<std::string> extraNames) {
    Log(DEBUG, "Init datarefs_begin");
    clearAdditonalList();
    // Every name is looked up, one the live snapshot looked up in vain before
    // too (quietly): this list's aircraft may publish it. One the simulator
    // does not know is left out, and the first of them ends init once the
    // others are looked up.
    std::optional<AdditionalDatarefNotFoundException> firstUnknown;
    std::unordered_set<std::string> missing;
    const auto add = [&](std::string name) {
        if (missing.count(name) > 0) return;
        try {
            holderFor(name, true);
        } catch (const AdditionalDatarefNotFoundException& e) {
            if (!firstUnknown) firstUnknown = e;
            missing.insert(std::move(name));
        }
    };
    for (const char* name : builtinNames) add(name);
    // A few hundred names in this frame, the others at the refreshes after
    // it: a profile of thousands of names costs no frame more than a share.
    std::size_t lookedUp = 0;
    for (std::size_t i = 0; i < extraNames.size(); ++i) {
        std::string& name = extraNames[i];
        if (lookedUp < kListLookupsAtOnce) {
            if (missing.count(name) > 0) continue;
            {
                ReadLock guard(lock);
                if (find(name) >= 0) continue;
            }
            ++lookedUp;
            add(std::move(name));
            continue;
        }
        WriteLock guard(lock);
        if (find(name) >= 0) continue;
        if (held + keep().namesListed() >= kMaxNamesHeld || !hasRoomFor(name) || !keep().list(name)) {
            keep().noRoomToHold(name, extraNames.size() - i - 1);
            break;
        }
    }
    if (firstUnknown) throw *firstUnknown;
    Log(DEBUG, "Init datarefs_end(%i)", 0);
}

bool AllDref::holdOwnName(const std::string& name) {
    try {
        holderFor(name, true);
        return true;
    } catch (const AdditionalDatarefNotFoundException&) {
        return false;
    }
}

void AllDref::clearAdditonalList() {
    Log(DEBUG, "Clearing additional dataref list");
    WriteLock guard(lock);
    table.reset();
    held = 0;
    ++lists;
    numbers.clear();
    texts.clear();
    // Names asked for belong to the list being dropped (the previous
    // aircraft's profile): a new start does not add them. The names looked
    // up in vain stay remembered: the same profile applied again (each
    // reading of its file) does not log them again.
    if (kept) kept->newList();
}

void AllDref::update() {
    if (!gw::onSimulatorThread()) {
        Log(ERROR, "Dataref snapshot refresh refused off the simulator thread");
        return;
    }
    WriteLock guard(lock);
    lookUpWaitingNames();
    if (table && table->unresolved()) resolveSlots();
    readAllSlots();
    timestamp = gw::utcTimePointNow();
}

void AllDref::takeNamesOf(const AllDref& names) {
    if (!gw::onSimulatorThread()) {
        Log(ERROR, "Dataref snapshot names refused off the simulator thread");
        return;
    }
    if (this == &names) return;
    std::shared_ptr<SlotTable> taken;
    std::size_t takenCount = 0;
    {
        ReadLock source(names.lock);
        taken = names.table;
        takenCount = names.held;
    }
    WriteLock guard(lock);
    table = std::move(taken);
    held = takenCount;
    ++lists;
    if (kept) {
        // Names asked for belong to the list being replaced, as at a
        // re-initialisation. What the list was made with was looked up for
        // it, also names looked up in vain before.
        kept->newList();
        for (std::size_t i = 0; i < held; ++i) kept->found(table->slot(i).name);
    }
    if (table && table->unresolved()) resolveSlots();
    readAllSlots();
}

void AllDref::readAllSlots() {
    // Refilled in place: the buffers keep their room from one refresh to the next.
    numbers.clear();
    texts.clear();
    if (!table) return;
    dropWithdrawnSlots();
    std::vector<std::uint8_t> counts;  // made only when a count differs
    for (std::size_t i = 0; i < held; ++i) {
        const std::uint8_t count = readSlot(table->slot(i));
        if (count == table->count(i)) continue;
        if (counts.empty())
            for (std::size_t j = 0; j < held; ++j) counts.push_back(table->count(j));
        counts[i] = count;
    }
    if (!counts.empty()) table = SlotTable::copyOf(table.get(), held, capacityFor(held), &counts);
}

void AllDref::dropWithdrawnSlots() {
    // A dataref whose publisher unregistered it (an aircraft's plug-in reloaded
    // or gone) keeps its handle, which reads 0: no value of it is read from
    // here, and reads through the replacements take the simulator's own, as
    // for a name never published, until the main loop's check takes it again.
    const auto withdrawn = [this](std::size_t i) {
        const Slot& slot = table->slot(i);
        return !slot.builtin && slot.resolved() && XPLMIsDataRefGood(slot.dataRef) == 0;
    };
    std::size_t first = 0;
    while (first < held && !withdrawn(first)) ++first;
    if (first == held) return;
    auto remaining = std::make_shared<SlotTable>(capacityFor(held));
    for (std::size_t i = 0; i < held; ++i) {
        if (i < first || !withdrawn(i))
            remaining->append(table->slot(i), table->count(i));
        else
            keep().withdrawn(table->slot(i).name);
    }
    table = std::move(remaining);
    held = table->size();
}

std::uint8_t AllDref::readSlot(const Slot& slot) {
    std::string text;
    const std::size_t read = readDataref(slot.dataRef, slot.type, numbers, text);
    if (!holdsText(slot.type)) return static_cast<std::uint8_t>(read);
    texts += text;
    return static_cast<std::uint8_t>(text.size());
}

void AllDref::lookUpWaitingNames() {
    if (!kept) return;
    const std::vector<SnapshotNames::Lookup> share =
        kept->nextLookups([this](const std::string& name) { return find(name) >= 0; });
    for (const SnapshotNames::Lookup& name : share) {
        if (!hasRoomFor(name.name)) {
            kept->noRoomToHold(name.name);  // not looked up: it could not be held
            continue;
        }
        if (const std::optional<FoundDataref> dataref = findPublishedDataref(name.name))
            hold(Slot{name.name, dataref->dataRef, dataref->type});
        else
            kept->notFound(name.name, !name.quietly);
    }
}

void AllDref::resolveSlots() {
    auto resolved = std::make_shared<SlotTable>(capacityFor(held));
    for (std::size_t i = 0; i < held; ++i) {
        Slot slot = table->slot(i);
        if (!slot.resolved()) {
            if (kept && kept->lookedUpInVain(slot.name)) continue;
            const std::optional<FoundDataref> dataref = findPublishedDataref(slot.name);
            if (!dataref) {
                keep().notFound(slot.name, true);  // dropped with its line
                continue;
            }
            slot.dataRef = dataref->dataRef;
            slot.type = dataref->type;
        }
        resolved->append(std::move(slot), table->count(i));
    }
    table = std::move(resolved);
    held = table->size();
}

void AllDref::resolveSlot(std::size_t index, XPLMDataRef dataRef, int type) {
    // The slot's values go where its place in the list puts them.
    const SlotTable::Place place = table->place(index);
    std::vector<float> read;
    std::string text;
    const std::size_t count = readDataref(dataRef, type, read, text);
    if (holdsText(type))
        texts.insert(place.text, text);
    else
        numbers.insert(numbers.begin() + static_cast<std::ptrdiff_t>(place.number), read.begin(), read.end());
    auto resolved = std::make_shared<SlotTable>(capacityFor(held));
    for (std::size_t i = 0; i < held; ++i) {
        if (i != index) {
            resolved->append(table->slot(i), table->count(i));
            continue;
        }
        Slot slot = table->slot(i);
        slot.dataRef = dataRef;
        slot.type = type;
        resolved->append(std::move(slot), static_cast<std::uint8_t>(holdsText(type) ? text.size() : count));
    }
    table = std::move(resolved);
}

std::optional<std::size_t> AllDref::hold(Slot found) {
    if (kept) kept->found(found.name);
    const int index = find(found.name);
    if (index >= 0) {
        if (!table->slot(static_cast<std::size_t>(index)).resolved())
            resolveSlot(static_cast<std::size_t>(index), found.dataRef, found.type);
        return static_cast<std::size_t>(index);
    }
    if (!hasRoomFor(found.name)) {
        keep().noRoomToHold(found.name);
        return std::nullopt;
    }
    found.builtin = isBuiltin(found.name);
    const std::uint8_t count = readSlot(found);
    append(std::move(found), count);
    return held - 1;
}

void AllDref::append(Slot slot, std::uint8_t valueCount) {
    // A copy that shares the table with snapshots which added names since
    // it was taken, or a full table, gives way to a new one.
    if (!table || table->size() != held || held == table->capacity())
        table = SlotTable::copyOf(table.get(), held, capacityFor(held + 1));
    table->append(std::move(slot), valueCount);
    ++held;
}

bool AllDref::hasRoomFor(const std::string& name) const {
    if (held >= kMaxNamesHeld) return false;
    const std::size_t characters = table ? table->end(held).characters : 0;
    return name.size() <= SnapshotNames::kMaxCharactersHeld - std::min(characters, SnapshotNames::kMaxCharactersHeld);
}

ManagedDataref AllDref::holderAt(std::size_t index) const {
    const SlotTable::Place place = table->place(index);
    const Slot& slot = table->slot(index);
    const std::size_t count = table->count(index);
    if (holdsText(slot.type))
        return ManagedDataref(slot.name, slot.dataRef, slot.type, nullptr, 0, texts.substr(place.text, count));
    return ManagedDataref(slot.name, slot.dataRef, slot.type, numbers.data() + place.number, count, std::string());
}

std::optional<double> AllDref::heldNumber(const std::string& name, int element) const {
    ReadLock guard(lock);
    const int index = find(name);
    if (index < 0 || element < 0) return std::nullopt;
    const auto slot = static_cast<std::size_t>(index);
    if (holdsText(table->slot(slot).type) || static_cast<std::size_t>(element) >= table->count(slot))
        return std::nullopt;
    return numbers[table->place(slot).number + static_cast<std::size_t>(element)];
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
    // at a refresh: a recorded sample on another thread holds what it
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
    return kept && kept->lookedUpInVain(name);
}

ManagedDataref AllDref::holderFor(std::string name, bool again) {
    {
        ReadLock guard(lock);
        const int index = find(name);
        if (index >= 0 && table->slot(static_cast<std::size_t>(index)).resolved())
            return holderAt(static_cast<std::size_t>(index));
    }
    if (name.empty()) throw AdditionalDatarefNotFoundException(name);

    AllDref* live = liveSource();
    if (!gw::onSimulatorThread()) {
        // Only the main thread may ask the simulator. A recorded sample holds
        // what it recorded; the live snapshot, also for a worker's copy of it,
        // adds the name at a refresh to come.
        if (role == Role::Live) {
            WriteLock guard(lock);
            const int index = find(name);
            if (index >= 0 && table->slot(static_cast<std::size_t>(index)).resolved())
                return holderAt(static_cast<std::size_t>(index));
        }
        // A name held but not looked up yet is looked up at the next refresh.
        if (live != nullptr) live->askForName(name);
        throw AdditionalDatarefNotFoundException(name);
    }
    // A name read every cycle (a condition evaluated live, a component's
    // reading) is looked up in vain once, with its line; the main loop's
    // check takes it once it is published. A list of names being made looks
    // its own names up again, quietly.
    const bool inVain = live != nullptr && live->lookedUpInVain(name);
    if (inVain && !again) throw AdditionalDatarefNotFoundException(name);
    return lookUp(std::move(name), inVain);
}

ManagedDataref AllDref::lookUp(std::string name, bool quietly) {
    const std::optional<FoundDataref> dataref = findPublishedDataref(name);
    if (!dataref) {
        // A recorded snapshot that looks names up for itself remembers them
        // for its reads through the replacements only.
        if (!quietly) {
            AllDref& keeper = remembering();
            WriteLock guard(keeper.lock);
            keeper.keep().notFound(name, true);
        }
        throw AdditionalDatarefNotFoundException(name);
    }
    Slot found{std::move(name), dataref->dataRef, dataref->type};
    WriteLock guard(lock);
    if (const std::optional<std::size_t> index = hold(found)) return holderAt(*index);
    return readNow(found);
}

double AllDref::valueOf(const std::string& name) const {
    if (const std::optional<double> held = heldNumber(name)) return *held;
    AllDref copy(*this);
    return copy.getAdditional(name, false).val();
}

void AllDref::askForName(const std::string& name) {
    if (role != Role::Live) return;
    WriteLock guard(lock);
    if (find(name) >= 0) return;
    if (!hasRoomFor(name))
        keep().noRoomToHold(name);
    else
        keep().ask(name);
}

std::vector<std::string> AllDref::takePublished() {
    if (!gw::onSimulatorThread()) return {};
    std::vector<std::string> share;
    {
        WriteLock guard(lock);
        if (!kept) return {};  // nothing looked up in vain, no line counted
        // Every name in turn, a share each second: thousands of names that
        // never come cost a second no more than a few.
        share = kept->shareToCheck();
    }
    std::vector<Slot> found;
    for (const std::string& name : share) {
        // Asked quietly: the name's absence was logged when it was looked up in vain.
        if (const std::optional<FoundDataref> dataref = findPublishedDataref(name))
            found.push_back(Slot{name, dataref->dataRef, dataref->type});
    }
    std::vector<std::string> taken;
    WriteLock guard(lock);
    for (Slot& slot : found) {
        std::string name = slot.name;
        if (!hold(std::move(slot))) continue;
        kept->taken(name);
        taken.push_back(std::move(name));
    }
    kept->sayCountsOfPastSpans();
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
    names.reserve(held);
    for (std::size_t i = 0; i < held; ++i) names.push_back(table->slot(i).name);
    return names;
}

std::vector<std::string> AllDref::pendingNames() const {
    ReadLock guard(lock);
    return kept ? kept->askedNames() : std::vector<std::string>();
}

std::size_t AllDref::namesLookedUpInVain() const {
    ReadLock guard(lock);
    return kept ? kept->namesLookedUpInVain() : 0;
}

int AllDref::find(const std::string& name) const { return table ? table->find(name, held) : -1; }
