// Numbers from the words of the navigation files, read as the standard
// conversions read them (std::stoi, std::stof, std::stod: the leading number
// of the word, a failure for a word without one or out of range). Plain
// decimal words, nearly all of a file, take std::from_chars, which gives the
// same correctly rounded value several times faster; anything else (a sign,
// hexadecimal, infinities, subnormal or out-of-range values, no number) goes
// to the standard conversion itself, so results and failures stay the same.
#pragma once
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace textnumbers {

template <typename T>
bool fromPlainDecimal(std::string_view word, T& value) {
    if (word.empty()) return false;
    const char first = word[0];
    if (!((first >= '0' && first <= '9') || first == '-' || first == '.')) return false;
    const char* end = word.data() + word.size();
    const auto [next, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc()) return false;
    if (next != end && (*next == 'x' || *next == 'X')) return false;
    if constexpr (std::is_floating_point_v<T>) {
        const int kind = std::fpclassify(value);
        return kind == FP_NORMAL || kind == FP_ZERO;
    }
    return true;
}

inline int toInt(std::string_view word) {
    int value;
    return fromPlainDecimal(word, value) ? value : std::stoi(std::string(word));
}

inline float toFloat(std::string_view word) {
    float value;
    return fromPlainDecimal(word, value) ? value : std::stof(std::string(word));
}

inline double toDouble(std::string_view word) {
    double value;
    return fromPlainDecimal(word, value) ? value : std::stod(std::string(word));
}

}  // namespace textnumbers
