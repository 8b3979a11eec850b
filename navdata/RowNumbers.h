// Numbers of a navigation-file row that must be real values: a position
// outside the earth or a value that is not finite ("nan", "inf") would make
// the row's record, and what is compared with it, meaningless.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

struct NumberRange {
    std::size_t word;  // counted from 0
    const char* name;
    double min;
    double max;
};

NumberRange latitudeWord(std::size_t word);
NumberRange longitudeWord(std::size_t word);
// A single-precision value.
NumberRange floatWord(std::size_t word, const char* name);

// Throws std::out_of_range naming the word when one of the given words is a
// number that is not finite or lies outside its range. Words that are missing
// or hold no number are left to the row's own conversions.
void requireNumbersInRange(const std::vector<std::string_view>& words, std::initializer_list<NumberRange> ranges);
