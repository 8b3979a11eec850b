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
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "core/ManagedDataref.h"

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

    // Whatever names a server's profile brings, the simulator thread pays a
    // bounded share for them: names asked for off the simulator thread are
    // looked up a few at each refresh, names looked up in vain are looked up
    // again a share each second (every name in turn), and of each kind at
    // most this many names, and characters of them, are kept.
    static constexpr std::size_t kLookupsPerRefresh = 64;
    static constexpr std::size_t kNamesCheckedPerSecond = 250;
    static constexpr std::size_t kMaxNamesKept = 10000;
    static constexpr std::size_t kMaxCharactersKept = std::size_t{1} << 20;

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
    // an aircraft's initialisation takes what that aircraft publishes). A
    // name the simulator does not know is left out with its log line (once,
    // for the live snapshot); the first of them is thrown once every other
    // name is held.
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
    // One dataref the snapshot holds, apart from its values; type 0 until its
    // name is looked up (a built-in name of the live snapshot).
    struct Slot {
        std::string name;
        XPLMDataRef dataRef = nullptr;
        int type = 0;
        // One of the built-in names: the simulator's own datarefs and the
        // plug-in's, never withdrawn while the live snapshot is refreshed.
        bool builtin = false;
        bool resolved() const { return type != 0; }
    };
    // Where a slot's values begin in `numbers` and in `texts`.
    struct Place {
        std::size_t number = 0;
        std::size_t text = 0;
    };
    // The names a snapshot holds and how many values each had at the last
    // refresh. Never changed once made: a snapshot that learns a name, or
    // reads a different number of values, makes a new one, so that its copies
    // (the recorded samples) share it.
    struct Layout {
        Layout(std::vector<Slot> heldSlots, std::vector<std::uint8_t> valueCounts);
        Layout(const Layout&) = delete;
        Layout& operator=(const Layout&) = delete;

        std::vector<Slot> slots;
        std::vector<std::uint8_t> counts;  // numbers, or the characters of a text
        std::vector<Place> places;
        // The slot of each name, keyed by the text `slots` holds: a search
        // costs the same however many names are held.
        std::unordered_map<std::string_view, std::size_t> index;
        bool unresolved = false;  // some slot awaits its lookup
    };
    // Names asked for and names looked up in vain, with the lines about them.
    struct KeptNames;
    // The built-in names, none looked up yet.
    static std::shared_ptr<const Layout> builtinLayout();

    // Index of the slot for the name, or -1. The caller holds the lock.
    int find(const std::string& name) const;
    // getAdditional without the profile's replacements. `again`: a name the
    // live snapshot looked up in vain is looked up again, quietly.
    ManagedDataref holderFor(std::string name, bool again = false);
    // Looks the name up in the simulator and adds its holder, or remembers
    // it as looked up in vain (with its line unless `quietly`) and throws.
    // Simulator thread, no lock held.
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
    // Notes a name the simulator did not know (`logLine`: with the holder's
    // line, bounded). The caller holds the write lock.
    void rememberUnknown(const std::string& name, bool logLine);
    // lookedUpInVain for a caller that holds the lock.
    bool lookedUpInVainLocked(const std::string& name) const;
    // This snapshot's kept names, made at their first use. The caller holds
    // the write lock.
    KeptNames& keep();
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
    // Holds the datarefs found (distinct names): appended with their values read now, or
    // giving an unresolved slot of the name its dataref; no longer looked up
    // in vain. Simulator thread, write lock held.
    void hold(std::vector<Slot> found);
    // Looks the names of unresolved slots up; a name the simulator does not
    // know is dropped with its log line. The values are read by the refresh
    // that follows. Simulator thread, write lock held.
    void resolveSlots();
    // Gives unresolved slot `index` its dataref and its values read now, the
    // other values kept. Simulator thread, write lock held.
    void resolveSlot(std::size_t index, XPLMDataRef dataRef, int type);
    // Looks up a share of the names asked for: a refresh pays a few lookups
    // however many names wait. Simulator thread, write lock held.
    void addPendingNames();
    // Notes a name asked for off the simulator thread, for a refresh to come.
    // The caller holds no lock of this snapshot.
    void askForName(const std::string& name);
    // Notes that a name could not be kept for want of room. The caller holds
    // the write lock.
    void noRoomFor(const std::string& name);

    Role role = Role::Recorded;
    boost::posix_time::ptime timestamp;
    std::shared_ptr<const Layout> layout;
    std::uint64_t lists = 0;
    // The values of every slot in slot order: numbers of numeric datarefs,
    // characters of texts.
    std::vector<float> numbers;
    std::string texts;
    // The names a live snapshot keeps besides those it holds, and the lines
    // it logs about them; none in a recorded sample.
    std::unique_ptr<KeptNames> kept;
    // Where a worker's copy passes the names it lacks, and where a gathering
    // snapshot's lookups are remembered; none for other copies.
    AllDref* namesGoTo = nullptr;
    mutable std::shared_mutex lock;
};
