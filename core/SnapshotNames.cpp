#include "core/SnapshotNames.h"

#include "core/Log.h"
#include "core/ManagedDataref.h"

namespace {
constexpr std::int64_t kMinute = 60'000'000;
constexpr std::int64_t kTenMinutes = 10 * kMinute;
constexpr const char* kDropped = "Live snapshot drops the dataref no longer published";
constexpr const char* kTaken = "Live snapshot takes the dataref published since its profile was applied";
}  // namespace

SnapshotNames::SnapshotNames(bool live)
    : notFoundLines(10, kMinute, ERROR, kDatarefNotFound),
      askedLines(10, kMinute, DEBUG, "Datarefs are added to the live snapshot at its next refreshes"),
      droppedLines(3, kTenMinutes, ERROR, kDropped),
      takenLines(3, kTenMinutes, INFO, kTaken),
      noRoomLines(1, kTenMinutes, ERROR, "Live snapshot keeps no more names"),
      noRoomToHoldLines(1, kTenMinutes, ERROR, "Live snapshot holds no more datarefs") {
    if (live) {
        asked.reserveRoom();
        unknown.reserveRoom();
    }
}

void SnapshotNames::ask(const std::string& name) {
    if (unknown.contains(name)) return;
    switch (asked.add(name, askedForThisList)) {
        case NameQueue::Added::AlreadyThere:
            return;
        case NameQueue::Added::NoRoom:
            noRoomToKeep(name);
            return;
        case NameQueue::Added::New:
            break;
    }
    if (askedLines.allow()) Log(DEBUG, "Dataref %s is added to the live snapshot at its next refresh", name.c_str());
}

bool SnapshotNames::list(const std::string& name) { return listed.add(name) != NameQueue::Added::NoRoom; }

void SnapshotNames::newList() {
    askedForThisList = asked.nextNumber();
    // At most the holding room of them.
    listed.clear();
}

void SnapshotNames::found(const std::string& name) {
    unknown.remove(name);
    asked.remove(name);
    listed.remove(name);
}

void SnapshotNames::notFound(const std::string& name, bool logLine) {
    asked.remove(name);
    listed.remove(name);
    // A name beyond the room is looked up again whenever it is read: it is
    // counted in the room's line rather than named at each lookup.
    if (unknown.add(name) == NameQueue::Added::NoRoom)
        noRoomToKeep(name);
    else if (logLine && notFoundLines.allow())
        logDatarefNotFound(name);
}

void SnapshotNames::withdrawn(const std::string& name) {
    notFound(name, false);
    if (droppedLines.allow()) Log(ERROR, "%s: '%s'", kDropped, name.c_str());
}

void SnapshotNames::taken(const std::string& name) {
    if (takenLines.allow()) Log(INFO, "%s: '%s'", kTaken, name.c_str());
}

void SnapshotNames::noRoomToKeep(const std::string& name) {
    // A name beyond the room costs a lookup again when it is asked for: a
    // share of a refresh, its line within the bound of its kind.
    if (noRoomLines.allow())
        Log(ERROR,
            "Live snapshot keeps no more names (%zu names or %zu characters of names asked for, and as many looked "
            "up in vain): '%s' and the names after it are looked up again when asked for",
            kMaxNamesKept, kMaxCharactersKept, name.c_str());
}

void SnapshotNames::noRoomToHold(const std::string& name, std::size_t more) {
    // Read as any name not held: looked up and read anew at each read on the
    // simulator thread, asked for in vain on the others.
    if (!noRoomToHoldLines.allow()) return;
    const std::string others = more > 0 ? " and the " + std::to_string(more) + " names after it in its list" : "";
    Log(ERROR,
        "Live snapshot holds no more datarefs (%zu names or %zu characters of names): '%s'%s and the names asked "
        "for after it are not held; each is looked up and read anew whenever it is read on the simulator thread",
        kMaxNamesHeld, kMaxCharactersHeld, name.c_str(), others.c_str());
}

void SnapshotNames::sayCountsOfPastSpans() {
    for (gw::LineAllowance* lines :
         {&notFoundLines, &askedLines, &droppedLines, &takenLines, &noRoomLines, &noRoomToHoldLines})
        lines->sayCountOfPastSpan();
}
