// The published datarefs' values, registered with the simulator row by row
// from the table of published datarefs and served from the values held here.
// Simulator thread only.
#pragma once
#include <deque>
#include <string>
#include <variant>

#include "core/OwnedDataRef.h"
#include "core/PublishedDatarefTable.h"

class PublishedValues {
public:
    // Registers every row in table order, each read only and reading 0 or
    // empty. A refused registration throws DataRefNotPublishedException,
    // withdrawing the ones made before.
    PublishedValues();
    // Withdraws the datarefs from the last to the first.
    ~PublishedValues();
    PublishedValues(const PublishedValues&) = delete;
    PublishedValues& operator=(const PublishedValues&) = delete;

    // The value of a row of that type; another type throws std::bad_variant_access.
    void set(Published row, int value);
    void set(Published row, float value);
    void set(Published row, const std::string& text);
    float floatValue(Published row) const;

    // Every row fed by `source` becomes 0 or empty.
    void reset(PublishedSource source);

private:
    using Slot = std::variant<OwnedDataRef<int>, OwnedDataRef<float>, OwnedDataRef<std::string>>;

    template <typename T>
    OwnedDataRef<T>& slot(Published row) {
        return std::get<OwnedDataRef<T>>(slots[static_cast<std::size_t>(row)]);
    }
    void withdrawAll() noexcept;

    // In table order; a deque builds them in place (they cannot move).
    std::deque<Slot> slots;
};
