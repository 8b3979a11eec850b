#include "core/AllDref.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "core/LineAllowance.h"
#include "core/Log.h"
#include "core/NameQueue.h"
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

// A text slot's values are its characters, any other slot's its numbers.
bool isText(int type) { return type == xplmType_Data; }

constexpr std::int64_t kMinute = 60'000'000;
constexpr std::int64_t kTenMinutes = 10 * kMinute;
constexpr const char* kDropped = "Live snapshot drops the dataref no longer published";
constexpr const char* kTaken = "Live snapshot takes the dataref published since its profile was applied";
}  // namespace

// Each kind of line comes a few times in a span, the others counted: a
// profile naming thousands of datarefs logs a few names and a count, a
// dataref withdrawn and published again every few seconds a few lines and a
// count every ten minutes.
struct AllDref::KeptNames {
    NameQueue pending{kMaxNamesKept, kMaxCharactersKept};
    NameQueue unknown{kMaxNamesKept, kMaxCharactersKept};
    gw::LineAllowance notFoundLines{10, kMinute, ERROR, kDatarefNotFound};
    gw::LineAllowance askedLines{10, kMinute, DEBUG, "Datarefs are added to the live snapshot at its next refreshes"};
    gw::LineAllowance droppedLines{3, kTenMinutes, ERROR, kDropped};
    gw::LineAllowance takenLines{3, kTenMinutes, INFO, kTaken};
    gw::LineAllowance noRoomLines{1, kTenMinutes, ERROR, "Live snapshot keeps no more names"};

    void sayCountsOfPastSpans() {
        for (gw::LineAllowance* lines : {&notFoundLines, &askedLines, &droppedLines, &takenLines, &noRoomLines})
            lines->sayCountOfPastSpan();
    }
};

AllDref::AllDref() = default;

AllDref::~AllDref() = default;

AllDref::AllDref(Role role) : role(role) {
    if (role == Role::Live) layout = builtinLayout();
}

AllDref::Layout::Layout(std::vector<Slot> heldSlots, std::vector<std::uint8_t> valueCounts)
    : slots(std::move(heldSlots)), counts(std::move(valueCounts)) {
    places.reserve(slots.size());
    index.reserve(slots.size());
    Place next;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        places.push_back(next);
        (isText(slots[i].type) ? next.text : next.number) += counts[i];
        index.emplace(slots[i].name, i);
        unresolved = unresolved || !slots[i].resolved();
    }
}

std::shared_ptr<const AllDref::Layout> AllDref::builtinLayout() {
    static const std::shared_ptr<const Layout> builtins = [] {
        std::vector<Slot> slots;
        for (const char* name : builtinNames) {
            const auto held = [name](const Slot& slot) { return slot.name == name; };
            if (std::none_of(slots.begin(), slots.end(), held)) slots.push_back(Slot{name, nullptr, 0, true});
        }
        std::vector<std::uint8_t> counts(slots.size(), 0);
        return std::make_shared<const Layout>(std::move(slots), std::move(counts));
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

AllDref& AllDref::remembering() {
    AllDref* live = liveSource();
    return live != nullptr ? *live : *this;
}

AllDref::KeptNames& AllDref::keep() {
    if (kept) return *kept;
    kept = std::make_unique<KeptNames>();
    if (role == Role::Live) {
        // The live snapshot's lists grow within frames: room for all at once.
        kept->pending.reserveRoom();
        kept->unknown.reserveRoom();
    }
    return *kept;
}

AllDref::AllDref(AllDref&& other) noexcept {
    WriteLock source(other.lock);
    role = other.role;
    namesGoTo = other.namesGoTo;
    timestamp = other.timestamp;
    layout = std::move(other.layout);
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
        taken.layout = std::move(other.layout);
        taken.lists = other.lists;
        taken.numbers = std::move(other.numbers);
        taken.texts = std::move(other.texts);
        taken.kept = std::move(other.kept);
    }
    WriteLock target(lock);
    timestamp = taken.timestamp;
    layout = std::move(taken.layout);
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
    // others are held.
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
    for (auto& name : extraNames) add(std::move(name));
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
    layout.reset();
    ++lists;
    numbers.clear();
    texts.clear();
    // Names workers asked for belong to the list being dropped (the previous
    // aircraft's profile): a new start does not add them. The names looked up
    // in vain stay remembered: the same profile applied again (each reading
    // of its file) does not log them again.
    if (kept) kept->pending.clear();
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
        if (names.kept) takenUnknown = names.kept->unknown.names();
    }
    WriteLock guard(lock);
    layout = std::move(taken);
    ++lists;
    // Names asked for belong to the list being replaced, as at a re-initialisation.
    if (kept) kept->pending.clear();
    for (const std::string& name : takenUnknown) rememberUnknown(name, false);
    // What the list was made with was looked up for it, also names looked
    // up in vain before.
    if (kept && layout)
        for (const Slot& slot : layout->slots) kept->unknown.remove(slot.name);
    if (layout && layout->unresolved) resolveSlots();
    readAllSlots();
}

void AllDref::readAllSlots() {
    // Refilled in place: the buffers keep their room from one refresh to the next.
    numbers.clear();
    texts.clear();
    if (!layout) return;
    dropWithdrawnSlots();
    std::vector<std::uint8_t> counts;  // made only when a count differs
    for (std::size_t i = 0; i < layout->slots.size(); ++i) {
        const std::uint8_t count = readSlot(layout->slots[i]);
        if (count == layout->counts[i]) continue;
        if (counts.empty()) counts = layout->counts;
        counts[i] = count;
    }
    if (!counts.empty()) layout = std::make_shared<const Layout>(layout->slots, std::move(counts));
}

void AllDref::dropWithdrawnSlots() {
    // A dataref whose publisher unregistered it (an aircraft's plug-in reloaded
    // or gone) keeps its handle, which reads 0: no value of it is read from
    // here, and reads through the replacements take the simulator's own, as
    // for a name never published, until the main loop's check takes it again.
    const auto withdrawn = [](const Slot& slot) {
        return !slot.builtin && slot.resolved() && XPLMIsDataRefGood(slot.dataRef) == 0;
    };
    if (std::none_of(layout->slots.begin(), layout->slots.end(), withdrawn)) return;
    std::vector<Slot> slots;
    std::vector<std::uint8_t> counts;
    for (std::size_t i = 0; i < layout->slots.size(); ++i) {
        const Slot& slot = layout->slots[i];
        if (!withdrawn(slot)) {
            slots.push_back(slot);
            counts.push_back(layout->counts[i]);
            continue;
        }
        rememberUnknown(slot.name, false);
        if (keep().droppedLines.allow()) Log(ERROR, "%s: '%s'", kDropped, slot.name.c_str());
    }
    layout = std::make_shared<const Layout>(std::move(slots), std::move(counts));
}

std::uint8_t AllDref::readSlot(const Slot& slot) {
    std::string text;
    const std::size_t read = readDataref(slot.dataRef, slot.type, numbers, text);
    if (!isText(slot.type)) return static_cast<std::uint8_t>(read);
    texts += text;
    return static_cast<std::uint8_t>(text.size());
}

void AllDref::addPendingNames() {
    if (!kept) return;
    std::vector<Slot> found;
    for (std::size_t lookedUp = 0; lookedUp < kLookupsPerRefresh;) {
        const std::optional<std::string> name = kept->pending.takeFirst();
        if (!name) break;
        if (find(*name) >= 0 || kept->unknown.contains(*name)) continue;
        ++lookedUp;
        if (const std::optional<FoundDataref> dataref = findPublishedDataref(*name))
            found.push_back(Slot{*name, dataref->dataRef, dataref->type});
        else
            rememberUnknown(*name, true);
    }
    if (!found.empty()) hold(std::move(found));
}

void AllDref::resolveSlots() {
    std::vector<Slot> slots;
    std::vector<std::uint8_t> counts;
    for (std::size_t i = 0; i < layout->slots.size(); ++i) {
        Slot slot = layout->slots[i];
        if (!slot.resolved()) {
            if (lookedUpInVainLocked(slot.name)) continue;
            const std::optional<FoundDataref> dataref = findPublishedDataref(slot.name);
            if (!dataref) {
                rememberUnknown(slot.name, true);  // dropped with its line
                continue;
            }
            slot.dataRef = dataref->dataRef;
            slot.type = dataref->type;
        }
        slots.push_back(std::move(slot));
        counts.push_back(layout->counts[i]);
    }
    layout = std::make_shared<const Layout>(std::move(slots), std::move(counts));
}

void AllDref::resolveSlot(std::size_t index, XPLMDataRef dataRef, int type) {
    std::vector<Slot> slots = layout->slots;
    std::vector<std::uint8_t> counts = layout->counts;
    slots[index].dataRef = dataRef;
    slots[index].type = type;
    // The slot's values go where its place in the list puts them.
    const Place place = layout->places[index];
    std::vector<float> read;
    std::string text;
    const std::size_t count = readDataref(dataRef, type, read, text);
    if (isText(type)) {
        texts.insert(place.text, text);
        counts[index] = static_cast<std::uint8_t>(text.size());
    } else {
        numbers.insert(numbers.begin() + static_cast<std::ptrdiff_t>(place.number), read.begin(), read.end());
        counts[index] = static_cast<std::uint8_t>(count);
    }
    layout = std::make_shared<const Layout>(std::move(slots), std::move(counts));
}

void AllDref::hold(std::vector<Slot> found) {
    std::vector<Slot> added;
    for (Slot& slot : found) {
        if (kept) kept->unknown.remove(slot.name);
        const int index = find(slot.name);
        if (index < 0) {
            added.push_back(std::move(slot));
        } else if (!layout->slots[static_cast<std::size_t>(index)].resolved()) {
            resolveSlot(static_cast<std::size_t>(index), slot.dataRef, slot.type);
        }
    }
    if (added.empty()) return;
    // One new list for all of them: its copy costs once, not once a name.
    std::vector<Slot> slots = layout ? layout->slots : std::vector<Slot>();
    std::vector<std::uint8_t> counts = layout ? layout->counts : std::vector<std::uint8_t>();
    for (Slot& slot : added) {
        const auto named = [&slot](const char* builtin) { return slot.name == builtin; };
        slot.builtin = std::any_of(builtinNames.begin(), builtinNames.end(), named);
        counts.push_back(readSlot(slot));
        slots.push_back(std::move(slot));
    }
    layout = std::make_shared<const Layout>(std::move(slots), std::move(counts));
}

ManagedDataref AllDref::holderAt(std::size_t index) const {
    const Place place = layout->places[index];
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
    return numbers[layout->places[slot].number + static_cast<std::size_t>(element)];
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
    return lookedUpInVainLocked(name);
}

bool AllDref::lookedUpInVainLocked(const std::string& name) const { return kept && kept->unknown.contains(name); }

void AllDref::rememberUnknown(const std::string& name, bool logLine) {
    KeptNames& names = keep();
    if (logLine && names.notFoundLines.allow()) logDatarefNotFound(name);
    if (names.unknown.add(name) == NameQueue::Added::NoRoom) noRoomFor(name);
}

void AllDref::noRoomFor(const std::string& name) {
    // A name beyond the room costs a lookup again when it is asked for: a
    // share of a refresh, its line within the bound of its kind.
    if (keep().noRoomLines.allow())
        Log(ERROR,
            "Live snapshot keeps no more names (%zu names or %zu characters of names asked for, and as many looked "
            "up in vain): '%s' and the names after it are looked up again when asked for",
            kMaxNamesKept, kMaxCharactersKept, name.c_str());
}

ManagedDataref AllDref::holderFor(std::string name, bool again) {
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
        // adds the name at a refresh to come.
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
            keeper.rememberUnknown(name, true);
        }
        throw AdditionalDatarefNotFoundException(name);
    }
    WriteLock guard(lock);
    hold({Slot{name, dataref->dataRef, dataref->type}});
    return holderAt(static_cast<std::size_t>(find(name)));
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
    KeptNames& names = keep();
    switch (names.pending.add(name)) {
        case NameQueue::Added::AlreadyThere:
            return;
        case NameQueue::Added::NoRoom:
            noRoomFor(name);
            return;
        case NameQueue::Added::New:
            break;
    }
    if (names.askedLines.allow())
        Log(DEBUG, "Dataref %s is added to the live snapshot at its next refresh", name.c_str());
}

std::vector<std::string> AllDref::takePublished() {
    if (!gw::onSimulatorThread()) return {};
    std::vector<std::string> share;
    {
        WriteLock guard(lock);
        if (!kept) return {};  // nothing looked up in vain, no line counted
        // Every name in turn, a share each second: thousands of names that
        // never come cost a second no more than a few.
        share = kept->unknown.nextShare(kNamesCheckedPerSecond);
    }
    std::vector<Slot> found;
    for (const std::string& name : share) {
        // Asked quietly: the name's absence was logged when it was looked up in vain.
        if (const std::optional<FoundDataref> dataref = findPublishedDataref(name))
            found.push_back(Slot{name, dataref->dataRef, dataref->type});
    }
    std::vector<std::string> taken;
    WriteLock guard(lock);
    KeptNames& names = keep();
    for (const Slot& slot : found) {
        taken.push_back(slot.name);
        if (names.takenLines.allow()) Log(INFO, "%s: '%s'", kTaken, slot.name.c_str());
    }
    if (!found.empty()) hold(std::move(found));
    names.sayCountsOfPastSpans();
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
    return kept ? kept->pending.names() : std::vector<std::string>();
}

std::size_t AllDref::namesLookedUpInVain() const {
    ReadLock guard(lock);
    return kept ? kept->unknown.size() : 0;
}

int AllDref::find(const std::string& name) const {
    if (!layout) return -1;
    const auto found = layout->index.find(name);
    return found == layout->index.end() ? -1 : static_cast<int>(found->second);
}
