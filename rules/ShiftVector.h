// A list whose elements the pilot reorders one place at a time.
#pragma once
#include <exception>
#include <vector>

#include "core/Log.h"

template <typename T>
class shiftVector : public std::vector<T> {
public:
    using std::vector<T>::vector;
    shiftVector() = default;
    shiftVector(std::vector<T> elements) : std::vector<T>(std::move(elements)) {}

    // Swaps the element at `index` with its neighbour `offset` places away and
    // returns the element's new index; without such a neighbour nothing
    // changes and `index` is returned. An index outside the list is logged,
    // changes nothing and gives 0.
    int shift(int index, int offset) {
        try {
            T moved = this->at(static_cast<typename std::vector<T>::size_type>(index));
            const int target = index + offset;
            if (target < 0 || target >= static_cast<int>(this->size())) return index;
            (*this)[static_cast<typename std::vector<T>::size_type>(index)] = (*this)[target];
            (*this)[static_cast<typename std::vector<T>::size_type>(target)] = std::move(moved);
            return target;
        } catch (const std::exception& e) {
            Log(ERROR, "Could not shift vector: %s", e.what());
        }
        return 0;
    }
};
