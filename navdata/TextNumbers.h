// Numbers from the words of the navigation files, read as the standard
// conversions read them (std::stoi, std::stof, std::stod: the leading number
// of the word, a failure for a word without one or out of range). Nearly all
// words of a file are short plain decimals: their digits and their power of
// ten are exact in the target type, so one division gives the correctly
// rounded value. Other plain decimal words take std::from_chars, which gives
// the same correctly rounded value several times faster than the standard
// conversion; anything else (a sign, hexadecimal, infinities, subnormal or
// out-of-range values, no number) goes to the standard conversion itself, so
// results and failures stay the same.
#pragma once
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace textnumbers {

// The exact path needs arithmetic in the type's own precision.
static_assert(FLT_EVAL_METHOD == 0, "float and double arithmetic must round to their own precision");

// A word that is all [-]digits[.digits], at most 19 digits: the digits as one
// integer, how many follow the point, and the sign.
struct DecimalDigits {
    std::uint64_t digits = 0;
    int fraction = 0;
    bool negative = false;
};

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

inline bool splitDecimal(std::string_view word, DecimalDigits& d) {
    const char* c = word.data();
    const char* const end = c + word.size();
    d.negative = c != end && *c == '-';
    if (d.negative) ++c;
    const char* const first = c;
    for (; c != end && isDigit(*c); ++c) d.digits = d.digits * 10 + static_cast<unsigned>(*c - '0');
    if (c == first) return false;
    std::ptrdiff_t count = c - first;
    if (c != end) {
        if (*c != '.') return false;
        const char* const point = ++c;
        for (; c != end && isDigit(*c); ++c) d.digits = d.digits * 10 + static_cast<unsigned>(*c - '0');
        if (c != end || c == point) return false;
        d.fraction = static_cast<int>(c - point);
        count += d.fraction;
    }
    return count <= 19;
}

// A plain decimal whose digits and power of ten are both exact in T: the one
// rounding of the division is the correct rounding of the decimal value.
template <typename T>
bool fromExactDecimal(std::string_view word, T& value) {
    constexpr bool single = std::is_same_v<T, float>;
    constexpr std::uint64_t kExactDigits = std::uint64_t(1) << (single ? 24 : 53);
    constexpr int kExactPowers = single ? 10 : 22;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    DecimalDigits d;
    if (!splitDecimal(word, d) || d.digits > kExactDigits || d.fraction > kExactPowers) return false;
    const T magnitude = static_cast<T>(d.digits) / static_cast<T>(kPowers[d.fraction]);
    value = d.negative ? -magnitude : magnitude;
    return true;
}

template <typename T>
bool fromPlainDecimal(std::string_view word, T& value) {
    if constexpr (std::is_floating_point_v<T>)
        if (fromExactDecimal(word, value)) return true;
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
    // Up to nine digits and nothing else: no sign, no overflow.
    if (!word.empty() && word.size() <= 9) {
        int digits = 0;
        std::size_t i = 0;
        for (; i < word.size() && isDigit(word[i]); ++i) digits = digits * 10 + (word[i] - '0');
        if (i == word.size()) return digits;
    }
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
