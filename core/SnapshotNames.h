// Where a name goes on its way into the live snapshot: asked for by a worker
// (waiting for a refresh), listed by an initialisation beyond what its frame
// looks up (waiting likewise), looked up, then held or looked up in vain
// (looked up again, a share each second, until it is published). Each kind is
// kept within a room, and the lines about names are bounded. The snapshot
// holds the names it found (core/SlotTable.h); this is the rest of its
// bookkeeping. The caller holds the snapshot's write lock for every call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/LineAllowance.h"
#include "core/NameQueue.h"

class SnapshotNames {
public:
    // Whatever names a server's profile brings, the simulator thread pays a
    // bounded share for them: a refresh looks up a few of the names waiting
    // and drops a few of the names asked for a list since replaced; an
    // initialisation looks up a hundred or so of its names at once; the check
    // each second looks a share of the names looked up in vain up again;
    // and of each kind (asked, looked up in vain, held) at most so many
    // names, and characters of them, are kept.
    static constexpr std::size_t kLookupsPerRefresh = 64;
    static constexpr std::size_t kStaleAsksDroppedPerRefresh = 256;
    static constexpr std::size_t kListLookupsAtOnce = 128;
    static constexpr std::size_t kNamesCheckedPerSecond = 250;
    static constexpr std::size_t kMaxNamesKept = 10000;
    static constexpr std::size_t kMaxCharactersKept = std::size_t{1} << 20;
    static constexpr std::size_t kMaxNamesHeld = 500;
    static constexpr std::size_t kMaxCharactersHeld = std::size_t{128} << 10;

    // The live snapshot's queues take their room at once: they grow within
    // frames.
    explicit SnapshotNames(bool live);

    // A name a worker's copy asked for, to be looked up at a refresh (the
    // caller found it neither held nor out of the holding room). A name
    // looked up in vain is not asked again.
    void ask(const std::string& name);
    // A list's own name to be looked up at the refreshes to come, looked up
    // in vain before or not; false when there is no room for it.
    bool list(const std::string& name);
    // A new list of names replaces the held ones: the names asked for the
    // previous list are dropped at the refreshes to come, a share at each,
    // and so are its own names still waiting.
    void newList();

    struct Lookup {
        std::string name;
        bool quietly = false;  // its line was logged when it was looked up in vain
    };
    // The names a refresh looks up: a list's own names first, then those
    // asked for; names found held (`isHeld`) or looked up in vain meanwhile
    // are dropped, a bounded number of them.
    template <typename IsHeld>
    std::vector<Lookup> nextLookups(IsHeld isHeld);

    // The simulator published the name, which the snapshot now holds.
    void found(const std::string& name);
    // The simulator did not know the name (`logLine`: the holder's line,
    // within its bound).
    void notFound(const std::string& name, bool logLine);
    // A held dataref its publisher withdrew: dropped with its line, and
    // looked up again each second.
    void withdrawn(const std::string& name);
    // A name looked up in vain is taken (published since), with its line.
    void taken(const std::string& name);
    // The simulator publishes the name (or may: a name asked for, a list's
    // name), but the snapshot has no room to hold it; `more`: the names after
    // it in a list, left out with it.
    void noRoomToHold(const std::string& name, std::size_t more = 0);

    bool lookedUpInVain(const std::string& name) const { return unknown.contains(name); }
    // The next share of the names looked up in vain, each in turn.
    std::vector<std::string> shareToCheck() { return unknown.nextShare(kNamesCheckedPerSecond); }
    // The names asked for the list held now.
    std::vector<std::string> askedNames() const { return asked.names(askedForThisList); }
    std::size_t namesListed() const { return listed.size(); }
    std::size_t namesLookedUpInVain() const { return unknown.size(); }
    // Says the counts of lines of spans that are over.
    void sayCountsOfPastSpans();

private:
    void noRoomToKeep(const std::string& name);
    // Takes the next name asked for a lookup; none when none waits or when
    // `dropped` reached its bound.
    template <typename IsHeld>
    bool nextAsked(IsHeld& isHeld, std::size_t& dropped, Lookup& next);

    NameQueue asked{kMaxNamesKept, kMaxCharactersKept};
    NameQueue listed{kMaxNamesHeld, kMaxCharactersHeld};
    NameQueue unknown{kMaxNamesKept, kMaxCharactersKept};
    // Names asked with a lower number were asked for a list since replaced.
    std::uint64_t askedForThisList = 0;
    // Each kind of line comes a few times in a span, the others counted: a
    // profile naming thousands of datarefs logs a few names and a count, a
    // dataref withdrawn and published again every few seconds a few lines
    // and a count every ten minutes.
    gw::LineAllowance notFoundLines;
    gw::LineAllowance askedLines;
    gw::LineAllowance droppedLines;
    gw::LineAllowance takenLines;
    gw::LineAllowance noRoomLines;
    gw::LineAllowance noRoomToHoldLines;
};

template <typename IsHeld>
std::vector<SnapshotNames::Lookup> SnapshotNames::nextLookups(IsHeld isHeld) {
    std::vector<Lookup> share;
    std::size_t dropped = 0;
    while (share.size() < kLookupsPerRefresh && dropped < kStaleAsksDroppedPerRefresh) {
        std::optional<NameQueue::Taken> next = listed.takeFirst();
        if (!next) break;
        if (isHeld(next->name)) {
            ++dropped;
            continue;
        }
        const bool quietly = unknown.contains(next->name);
        share.push_back(Lookup{std::move(next->name), quietly});
    }
    Lookup next;
    while (share.size() < kLookupsPerRefresh && nextAsked(isHeld, dropped, next)) share.push_back(std::move(next));
    return share;
}

template <typename IsHeld>
bool SnapshotNames::nextAsked(IsHeld& isHeld, std::size_t& dropped, Lookup& next) {
    while (dropped < kStaleAsksDroppedPerRefresh) {
        std::optional<NameQueue::Taken> taken = asked.takeFirst();
        if (!taken) return false;
        if (taken->number < askedForThisList || isHeld(taken->name) || unknown.contains(taken->name)) {
            ++dropped;
            continue;
        }
        next = Lookup{std::move(taken->name), false};
        return true;
    }
    return false;
}
