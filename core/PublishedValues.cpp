/*
 * Registers one OwnedDataRef per table row, of that row's type, and keeps them in a deque indexed
 * by row. Values are then set by row, and reset by source.
 */
#include "core/PublishedValues.h"

#include <type_traits>

// Every slot is emplaced in place, because OwnedDataRef cannot move. Slot i therefore belongs to
// table row i.
PublishedValues::PublishedValues() {
    try {
        for (const PublishedDataref& row : publishedDatarefs()) {
            switch (row.type) {
                case PublishedType::Int:
                    slots.emplace_back(std::in_place_type<OwnedDataRef<int>>, row.name);
                    break;
                case PublishedType::Float:
                    slots.emplace_back(std::in_place_type<OwnedDataRef<float>>, row.name);
                    break;
                case PublishedType::Text:
                    slots.emplace_back(std::in_place_type<OwnedDataRef<std::string>>, row.name);
                    break;
            }
        }
    } catch (...) {
        // Withdraws what was registered so far, from the last to the first, before the exception
        // goes on to the caller.
        withdrawAll();
        throw;
    }
}

PublishedValues::~PublishedValues() { withdrawAll(); }

// pop_back removes one slot at a time, so the last registered dataref is withdrawn first.
void PublishedValues::withdrawAll() noexcept {
    while (!slots.empty()) slots.pop_back();
}

void PublishedValues::set(Published row, int value) { slot<int>(row).value = value; }

void PublishedValues::set(Published row, float value) { slot<float>(row).value = value; }

void PublishedValues::set(Published row, const std::string& text) { slot<std::string>(row).value = text; }

// A non-float row throws std::bad_variant_access from std::get.
float PublishedValues::floatValue(Published row) const {
    return std::get<OwnedDataRef<float>>(slots[static_cast<std::size_t>(row)]).value;
}

void PublishedValues::reset(PublishedSource source) {
    const auto& table = publishedDatarefs();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].source != source) continue;
        // Slot i matches table row i, so a row's source selects its slot directly.
        std::visit(
            [](auto& dataref) {
                using Value = decltype(dataref.value);
                // Chosen at compile time for each alternative: strings are cleared, while ints and
                // floats are set to 0.
                if constexpr (std::is_same_v<Value, std::string>)
                    dataref.value.clear();
                else
                    dataref.value = 0;
            },
            slots[i]);
    }
}
