// The datarefs a snapshot holds, apart from their values, shared by the live
// snapshot and its copies (the recorded samples). A snapshot sees the first
// `count` slots of its table; slots are appended at the end on the simulator
// thread and never changed in place, so the live snapshot adds a name at the
// cost of that name while its copies read their own slots on other threads.
// Anything else (a value count changed, a slot dropped or resolved) makes a
// new table.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xplm/XPLMDataAccess.h"

// One dataref a snapshot holds, apart from its values; type 0 until its name
// is looked up (a built-in name of the live snapshot).
struct Slot {
    std::string name;
    XPLMDataRef dataRef = nullptr;
    int type = 0;
    // One of the built-in names: the simulator's own datarefs and the
    // plug-in's, never withdrawn while the live snapshot is refreshed.
    bool builtin = false;
    bool resolved() const { return type != 0; }
};

// A text slot's values are its characters, any other slot's its numbers.
inline bool holdsText(int type) { return type == xplmType_Data; }

class SlotTable {
public:
    // Where a slot's values begin in a snapshot's numbers and texts, and how
    // many characters the names before it have.
    struct Place {
        std::size_t number = 0;
        std::size_t text = 0;
        std::size_t characters = 0;
    };

    explicit SlotTable(std::size_t capacity);
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;

    // A new table with the first `count` slots of `source` (none without
    // one) and room for `capacity` slots; with `valueCounts`, the slots have
    // those value counts.
    static std::shared_ptr<SlotTable> copyOf(const SlotTable* source, std::size_t count, std::size_t capacity,
                                             const std::vector<std::uint8_t>* valueCounts = nullptr);

    std::size_t capacity() const { return room; }
    // Slots appended so far (simulator thread: where the next one goes).
    std::size_t size() const { return written.load(std::memory_order_acquire); }
    const Slot& slot(std::size_t index) const { return slots[index]; }
    // How many values the slot had at the last refresh: numbers, or the
    // characters of a text.
    std::uint8_t count(std::size_t index) const { return counts[index]; }
    Place place(std::size_t index) const { return places[index]; }
    // Where the values after the first `count` slots begin.
    Place end(std::size_t count) const;
    // The slot of the name among the first `count`, or -1; a search costs
    // the same however many names are held.
    int find(std::string_view name, std::size_t count) const;
    // Appends a slot with its value count (simulator thread; size() below
    // capacity(), the name not held yet).
    void append(Slot slot, std::uint8_t valueCount);
    // Some slot awaits its lookup.
    bool unresolved() const { return anyUnresolved; }

private:
    std::size_t room;
    std::unique_ptr<Slot[]> slots;
    std::unique_ptr<std::uint8_t[]> counts;
    std::unique_ptr<Place[]> places;
    // Open addressing over slot indexes (-1: empty), at most half full. An
    // entry is written once its slot is, and never changed: a reader on
    // another thread sees a whole slot or none.
    std::unique_ptr<std::atomic<std::int32_t>[]> buckets;
    std::size_t mask = 0;
    std::atomic<std::size_t> written{0};
    bool anyUnresolved = false;
};
