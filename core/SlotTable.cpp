/*
 * Holds a snapshot's slots in append-only arrays together with an open-addressing index from name
 * to slot. append fills a slot, its value count and its place, then publishes it through a bucket
 * and the written counter. find and end read only the first `count` slots that a snapshot sees.
 */
#include "core/SlotTable.h"

#include <functional>

namespace {
// Returns the smallest power of two that is at least 16 and at least twice the capacity, so the
// buckets stay at most half full. For example, capacity 20 gives 16, then 32, then 64.
std::size_t bucketsFor(std::size_t capacity) {
    std::size_t size = 16;
    while (size < 2 * capacity) size *= 2;
    return size;
}
}  // namespace

SlotTable::SlotTable(std::size_t capacity)
    : room(capacity),
      slots(new Slot[capacity]),
      counts(new std::uint8_t[capacity]()),
      places(new Place[capacity]),
      buckets(new std::atomic<std::int32_t>[bucketsFor(capacity)]),
      mask(bucketsFor(capacity) - 1) {
    // Every bucket starts at -1 (empty), so a probe always ends at an empty bucket.
    for (std::size_t i = 0; i <= mask; ++i) buckets[i].store(-1, std::memory_order_relaxed);
}

// Appends each slot in order, so the places are derived again from the new counts.
std::shared_ptr<SlotTable> SlotTable::copyOf(const SlotTable* source, std::size_t count, std::size_t capacity,
                                             const std::vector<std::uint8_t>* valueCounts) {
    auto table = std::make_shared<SlotTable>(capacity);
    for (std::size_t i = 0; i < count; ++i)
        table->append(source->slots[i], valueCounts != nullptr ? (*valueCounts)[i] : source->counts[i]);
    return table;
}

// Example: the last slot starts at number 4, text 0, characters 10, and holds 3 numbers under a
// 5-character name, giving {7, 0, 15}.
SlotTable::Place SlotTable::end(std::size_t count) const {
    if (count == 0) return Place{};
    Place next = places[count - 1];
    (holdsText(slots[count - 1].type) ? next.text : next.number) += counts[count - 1];
    next.characters += slots[count - 1].name.size();
    return next;
}

int SlotTable::find(std::string_view name, std::size_t count) const {
    // Linear probing from the name's hash, with the mask standing in for a modulo. Names are
    // unique, so the first match is the only one.
    for (std::size_t bucket = std::hash<std::string_view>{}(name) & mask;; bucket = (bucket + 1) & mask) {
        const std::int32_t index = buckets[bucket].load(std::memory_order_acquire);
        if (index < 0) return -1;
        // A slot appended after this snapshot's `count` exists in the table but is not the
        // snapshot's.
        if (slots[static_cast<std::size_t>(index)].name == name)
            return static_cast<std::size_t>(index) < count ? index : -1;
    }
}

void SlotTable::append(Slot slot, std::uint8_t valueCount) {
    const std::size_t index = written.load(std::memory_order_relaxed);
    // The place comes from the slots before this one, so it is computed before this slot's count
    // is stored.
    places[index] = end(index);
    counts[index] = valueCount;
    anyUnresolved = anyUnresolved || !slot.resolved();
    slots[index] = std::move(slot);
    std::size_t bucket = std::hash<std::string_view>{}(slots[index].name) & mask;
    while (buckets[bucket].load(std::memory_order_relaxed) >= 0) bucket = (bucket + 1) & mask;
    // The bucket is stored with release only after the slot is complete, and written is stored
    // last.
    buckets[bucket].store(static_cast<std::int32_t>(index), std::memory_order_release);
    written.store(index + 1, std::memory_order_release);
}
