// A time-stamped snapshot of a set of datarefs: the built-in names, the aircraft
// profile's replacement names and every name a component asked for. The
// recorder refreshes its live snapshot every cycle and records copies of it,
// every frame near the ground: a copy shares the list of names with its source
// and holds only its own values.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "core/ManagedDataref.h"
#include "core/SlotTable.h"
#include "core/SnapshotNames.h"

// A name the simulator does not know, or one a snapshot cannot add from the
// calling thread.
class AdditionalDatarefNotFoundException : public std::exception {
public:
    explicit AdditionalDatarefNotFoundException(std::string name) : drefName(std::move(name)) {}
    const char* what() const noexcept override { return "Dataref not found"; }
    const std::string& name() const noexcept { return drefName; }

private:
    std::string drefName;
};

class AllDref {
public:
    // The live snapshot is refreshed on the simulator's main thread and learns
    // names that workers ask for; a recorded sample holds what it recorded.
    enum class Role { Recorded, Live };

    static const std::array<const char*, 25> builtinNames;

    // The bounds of what names cost the simulator thread (core/SnapshotNames.h).
    static constexpr std::size_t kLookupsPerRefresh = SnapshotNames::kLookupsPerRefresh;
    static constexpr std::size_t kListLookupsAtOnce = SnapshotNames::kListLookupsAtOnce;
    static constexpr std::size_t kNamesCheckedPerSecond = SnapshotNames::kNamesCheckedPerSecond;
    static constexpr std::size_t kMaxNamesKept = SnapshotNames::kMaxNamesKept;
    static constexpr std::size_t kMaxCharactersKept = SnapshotNames::kMaxCharactersKept;
    static constexpr std::size_t kMaxNamesHeld = SnapshotNames::kMaxNamesHeld;

    AllDref();
    ~AllDref();
    // The live snapshot starts with the built-in names, each looked up at its
    // first read or refresh on the simulator thread (the plug-in's own
    // datarefs are published after the snapshot is made).
    explicit AllDref(Role role);
    // A copy is a recorded sample of its source, whatever the source's role.
    AllDref(const AllDref& other);
    // A recorded copy for a worker thread: it answers from the values it holds,
    // and a name it lacks is passed on to this snapshot, which (when live)
    // adds it at its next refresh.
    AllDref workerCopy();
    // An empty snapshot that gathers names for `live` (the names of rules
    // about to be adopted) on the simulator thread: a name `live` looked up in
    // vain is looked up again only for its own list (holdOwnName), and `live`
    // remembers one it looks up in vain.
    static AllDref gatheringFor(AllDref& live);
    AllDref(AllDref&& other) noexcept;
    // Assignment takes the values, the names asked for and those looked up in
    // vain, and keeps this snapshot's role.
    AllDref& operator=(const AllDref& other);
    AllDref& operator=(AllDref&& other) noexcept;

    // Empties the holders, then adds the built-in names and the extra names,
    // each looked up (one the live snapshot looked up in vain before, quietly:
    // an aircraft's initialisation takes what that aircraft publishes). Its
    // frame looks up the built-in names and kListLookupsAtOnce extra names;
    // the others are looked up at the refreshes after it, a share at each,
    // and those beyond the holding room not at all. A name the simulator does
    // not know is left out with its log line; the first of those init looked
    // up is thrown once it has looked up the others.
    void init(std::vector<std::string> extraNames);
    void clearAdditonalList();
    // Refreshes every holder and stamps the time (simulator thread only). A
    // dataref its publisher withdrew (XPLMIsDataRefGood 0: its handle reads 0)
    // is dropped with a log line and counts as looked up in vain.
    void update();
    // Takes the names `names` holds in place of its own, their values read
    // now and the time stamp kept, as a re-initialisation leaves it (simulator
    // thread only): the live snapshot of rules adopted at once, whose names
    // were looked up beforehand.
    void takeNamesOf(const AllDref& names);
    // Looks a share of the names looked up in vain up again, quietly, and
    // takes those the simulator publishes now, each with its line; returns
    // the names taken (simulator thread only): the main loop's check each
    // second. Also says the counts of the lines left unlogged.
    std::vector<std::string> takePublished();
    // Whether the name was looked up in vain on the simulator thread and is
    // not looked up again until it is published.
    bool lookedUpInVain(const std::string& name) const;
    // Holds the name of a list of names being made (rules about to be
    // adopted, as init does for its own): looked up, also when the live
    // snapshot looked it up in vain before (quietly then: its line was
    // logged). False when the simulator does not publish it (simulator
    // thread only).
    bool holdOwnName(const std::string& name);
    // A copy of the holder for the name, added on first request. With
    // resolveAlias, of the aircraft profile's replacement for the name; when
    // the snapshot lacks the replacement and cannot add it (the simulator does
    // not publish it, or a recorded sample was taken without it), of the name
    // itself, the simulator's own dataref.
    ManagedDataref getAdditional(std::string name, bool resolveAlias);
    // getAdditional(name, false).val() for a snapshot the caller keeps as it
    // is: a name it does not hold is asked of a copy.
    double valueOf(const std::string& name) const;

    // Element `element` of the numbers held for the name, as the name's holder
    // gives it, without copying a holder (the recording window and the
    // conditions of an analysis read it for every sample); none when the
    // snapshot holds no such number (getAdditional then answers).
    std::optional<double> heldNumber(const std::string& name, int element = 0) const;

    boost::posix_time::ptime getTimestamp() const;
    // How often the list of names was replaced as a whole (init, takeNamesOf);
    // a copy tells its source's count when it was taken. A copy whose count
    // is behind its source's may lack names of the rules now in force.
    std::uint64_t listsReplaced() const;
    bool isLive() const { return role == Role::Live; }
    // Names held, in list order.
    std::vector<std::string> heldNames() const;
    // Names asked for off the simulator thread, waiting for a refresh.
    std::vector<std::string> pendingNames() const;
    // How many names are remembered as looked up in vain.
    std::size_t namesLookedUpInVain() const;

private:
    // The built-in names, none looked up yet.
    static std::shared_ptr<SlotTable> builtinTable();

    // Index of the slot for the name, or -1. The caller holds the lock.
    int find(const std::string& name) const;
    // Whether one more name, this one, fits the holding room. The caller holds the lock.
    bool hasRoomFor(const std::string& name) const;
    // getAdditional without the profile's replacements. `again`: a name the
    // live snapshot looked up in vain is looked up again, quietly.
    ManagedDataref holderFor(std::string name, bool again = false);
    // Looks the name up in the simulator and adds its holder (beyond the
    // holding room: a holder read now), or remembers it as looked up in vain
    // (with its line unless `quietly`) and throws. Simulator thread, no lock
    // held.
    ManagedDataref lookUp(std::string name, bool quietly);
    // The live snapshot that looks names up for this one: itself, the one a
    // worker's copy or a gathering snapshot was made for, or none.
    AllDref* liveSource();
    // The snapshot that remembers the names this one looks up in vain, and
    // logs their lines: the live source, or this one.
    AllDref& remembering();
    // The replacement's holder, or the own name's when the replacement is not
    // to be had.
    ManagedDataref replacementOrOwn(const std::string& replacement, const std::string& own);
    // Whether asking for the name may give its holder: it is held, or may be
    // looked up and was not looked up in vain under the current list of names.
    bool mayHold(const std::string& name);
    // This snapshot's bookkeeping of names, made at its first use. The caller
    // holds the write lock.
    SnapshotNames& keep();
    // The holder of slot `index` with its values. The caller holds the lock.
    ManagedDataref holderAt(std::size_t index) const;
    // Reads the slot's values from the simulator onto the end of `numbers` or
    // `texts`; returns how many it read. Simulator thread, write lock held.
    std::uint8_t readSlot(const Slot& slot);
    // Reads every slot's values anew. Simulator thread, write lock held.
    void readAllSlots();
    // Drops the slots whose dataref is no longer good, each with its log line,
    // as names looked up in vain. Simulator thread, write lock held.
    void dropWithdrawnSlots();
    // Holds a dataref found: appended with its values read now (within the
    // holding room), or giving an unresolved slot of the name its dataref; no
    // longer waiting nor looked up in vain. Its index, none beyond the room.
    // Simulator thread, write lock held.
    std::optional<std::size_t> hold(Slot found);
    // Appends a slot: in place when this snapshot sees all of its table and
    // the table has room, else into a new table. Simulator thread, write
    // lock held.
    void append(Slot slot, std::uint8_t valueCount);
    // Looks the names of unresolved slots up; a name the simulator does not
    // know is dropped with its log line. The values are read by the refresh
    // that follows. Simulator thread, write lock held.
    void resolveSlots();
    // Gives unresolved slot `index` its dataref and its values read now, the
    // other values kept. Simulator thread, write lock held.
    void resolveSlot(std::size_t index, XPLMDataRef dataRef, int type);
    // Looks up a share of the names waiting (a list's own, then those asked
    // for): a refresh pays a few lookups however many names wait. Simulator
    // thread, write lock held.
    void lookUpWaitingNames();
    // Notes a name asked for off the simulator thread, for a refresh to come.
    // The caller holds no lock of this snapshot.
    void askForName(const std::string& name);

    Role role = Role::Recorded;
    boost::posix_time::ptime timestamp;
    // The slots held: the first `held` of `table`.
    std::shared_ptr<SlotTable> table;
    std::size_t held = 0;
    std::uint64_t lists = 0;
    // The values of every slot in slot order: numbers of numeric datarefs,
    // characters of texts.
    std::vector<float> numbers;
    std::string texts;
    // The names a live snapshot keeps besides those it holds, and the lines
    // it logs about them; none in a recorded sample.
    std::unique_ptr<SnapshotNames> kept;
    // Where a worker's copy passes the names it lacks, and where a gathering
    // snapshot's lookups are remembered; none for other copies.
    AllDref* namesGoTo = nullptr;
    mutable std::shared_mutex lock;
};
