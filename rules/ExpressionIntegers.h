// The expression library's conversions of a number to an integer, defined for
// every value. The library converts without checking that the value fits: the
// bounds of a string range ('abc'[r0:r1]), vector indices and sizes (which no
// condition reaches: it has no vectors), and the functions trunc, frac,
// roundn, root, shl and shr. A value beyond the integer type is undefined
// behaviour there, and a condition from a downloaded profile may hold one.
// These specialisations, for the library's number type, keep the library's
// own conversion for every value that fits and give every other one a defined
// result: a function its true value, a range bound or an index one beyond
// every text or vector, which the library then refuses or reports as a range
// error.
//
// Included by ExpressionEvaluator.cpp only, right after the library and before
// anything uses it (an explicit specialisation must precede the first use).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace gw::expression_integers {

// 2^digits of the integer type, exactly.
template <typename Integer>
constexpr double powerOfTwoAbove() {
    return static_cast<double>(std::numeric_limits<Integer>::max() / 2 + 1) * 2.0;
}

// Whether the value, cut to a whole number, fits the integer type: false for
// NaN and for infinities.
template <typename Integer>
bool truncationFits(double value) {
    return value > static_cast<double>(std::numeric_limits<Integer>::lowest()) - 1.0 &&
           value < powerOfTwoAbove<Integer>();
}

// The value cut to a whole number, as the library converts it where it fits;
// beyond the type it takes the nearest end (NaN the highest value), which
// lies beyond every text and vector.
template <typename Integer>
Integer saturated(double value) {
    if (truncationFits<Integer>(value)) return static_cast<Integer>(value);
    return value < 0 ? std::numeric_limits<Integer>::lowest() : std::numeric_limits<Integer>::max();
}

// v0 times 2 to the power of a whole count beyond the ints, exactly: 0, NaN
// and the infinities stay as they are; any other number goes to the infinity
// or the zero of its sign. A count that is no number gives NaN.
inline double scaledBeyondInts(double v0, double count) {
    if (std::isnan(count)) return count;
    if (v0 == 0 || !std::isfinite(v0)) return v0;
    return std::copysign(count > 0 ? std::numeric_limits<double>::infinity() : 0.0, v0);
}

}  // namespace gw::expression_integers

namespace exprtk::details::numeric::details {

template <>
inline int to_int32_impl<double>(const double v, real_type_tag) {
    return gw::expression_integers::saturated<int>(v);
}

template <>
inline _int64_t to_int64_impl<double>(const double v, real_type_tag) {
    return gw::expression_integers::saturated<_int64_t>(v);
}

// Vector indices: a negative one is beyond every vector too.
template <>
inline _uint64_t to_uint64_impl<double>(const double v, real_type_tag) {
    using gw::expression_integers::truncationFits;
    return truncationFits<_uint64_t>(v) ? static_cast<_uint64_t>(v) : std::numeric_limits<_uint64_t>::max();
}

// A number beyond the 64-bit integers is a whole number already (NaN and the
// infinities stay as they are).
template <>
inline double trunc_impl<double>(const double v, real_type_tag) {
    return gw::expression_integers::truncationFits<long long>(v) ? double(static_cast<long long>(v)) : v;
}

// There the fraction is 0; NaN for NaN and the infinities, which have none.
template <>
inline double frac_impl<double>(const double v, real_type_tag) {
    return gw::expression_integers::truncationFits<long long>(v) ? v - static_cast<long long>(v) : v - v;
}

// The library rounds to at most as many decimals as its table of powers of ten
// holds, and to none for any negative count. A count beyond the ints asks for
// more decimals than a double has: the number itself. Below them it rounds to
// none, as for every negative count; a count that is no number gives NaN.
template <>
inline double roundn_impl<double>(const double v0, const double v1, real_type_tag) {
    using namespace gw::expression_integers;
    if (std::isnan(v1)) return v1;
    if (v1 > 0 && !truncationFits<int>(v1)) return v0;
    const int index = std::max<int>(0, std::min<int>(pow10_size - 1, saturated<int>(std::floor(v1))));
    const double p10 = pow10[index];
    if (v0 < 0) return std::ceil((v0 * p10) - 0.5) / p10;
    return std::floor((v0 * p10) + 0.5) / p10;
}

// The degree cut to a whole number. One beyond the 64-bit unsigned integers is
// an even whole number already; one that is no finite number gives NaN.
template <>
inline double root_impl<double>(const double v0, const double v1, real_type_tag) {
    if (v1 < 0 || !std::isfinite(v1)) return std::numeric_limits<double>::quiet_NaN();
    if (gw::expression_integers::truncationFits<std::size_t>(v1)) {
        const std::size_t n = static_cast<std::size_t>(v1);
        if (v0 < 0 && n % 2 == 0) return std::numeric_limits<double>::quiet_NaN();
        return std::pow(v0, 1.0 / n);
    }
    if (v0 < 0) return std::numeric_limits<double>::quiet_NaN();
    return std::pow(v0, 1.0 / v1);
}

// The shift's count cut to a whole number: the library cuts it to an int.
template <>
inline double shr_impl<double>(const double v0, const double v1, real_type_tag) {
    if (!gw::expression_integers::truncationFits<int>(v1)) return gw::expression_integers::scaledBeyondInts(v0, -v1);
    return v0 * (1.0 / std::pow(2.0, static_cast<double>(static_cast<int>(v1))));
}

template <>
inline double shl_impl<double>(const double v0, const double v1, real_type_tag) {
    if (!gw::expression_integers::truncationFits<int>(v1)) return gw::expression_integers::scaledBeyondInts(v0, v1);
    return v0 * std::pow(2.0, static_cast<double>(static_cast<int>(v1)));
}

}  // namespace exprtk::details::numeric::details
