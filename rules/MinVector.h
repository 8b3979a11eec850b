// A list that starts with one default element and whose erase keeps at least
// one. Clearing, assignment and reading a file may still leave it empty.
#pragma once
#include <cstddef>
#include <vector>

#include "rules/ShiftVector.h"

template <typename T>
class MinVector : public shiftVector<T> {
public:
    MinVector() : shiftVector<T>(std::vector<T>(1)) {}
    explicit MinVector(std::vector<T> elements) : shiftVector<T>(std::move(elements)) {}

    // Refuses (silently) to remove the last element; ignores indexes outside the list.
    void erase(int index) {
        if (this->size() <= 1) return;
        if (index < 0 || static_cast<std::size_t>(index) >= this->size()) return;
        std::vector<T>::erase(this->begin() + index);
    }
};
