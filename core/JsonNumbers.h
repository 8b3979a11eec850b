// Reading numbers from JSON documents that come from files: a value that does
// not fit the field is refused (std::out_of_range) instead of wrapping, turning
// into infinity or converting with undefined behaviour; a value of another type
// fails with the JSON library's own type error.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "core/JsonDocument.h"

namespace gw {

// An int; a floating value is cut toward zero, as the file formats allow.
inline int jsonToInt(const nlohmann::ordered_json& v) {
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!(d > kMin - 1.0 && d < kMax + 1.0))
            throw std::out_of_range("number " + v.dump() + " is out of range");
        return static_cast<int>(d);
    }
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(kMax))
            throw std::out_of_range("number " + v.dump() + " is out of range");
        return static_cast<int>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) {
        const std::int64_t i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            throw std::out_of_range("number " + v.dump() + " is out of range");
        return static_cast<int>(i);
    }
    return v.get<int>();  // any other type: the library's own type error
}

// j[key] as an int, `fallback` when absent; j must be an object. The value
// is read in place, never copied.
inline int jsonIntOr(const nlohmann::ordered_json& j, const char* key, int fallback) {
    const nlohmann::ordered_json& value = jsonMember(j, key, nullJson());
    return &value == &nullJson() ? fallback : jsonToInt(value);
}

// An unsigned 64-bit count or position; a floating value is cut toward zero.
inline std::uint64_t jsonToUnsigned(const nlohmann::ordered_json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        if (v.get<std::int64_t>() < 0) throw std::out_of_range("number " + v.dump() + " is out of range");
        return static_cast<std::uint64_t>(v.get<std::int64_t>());
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        constexpr double kLimit = 18446744073709551616.0;  // 2^64
        if (!(d > -1.0 && d < kLimit))
            throw std::out_of_range("number " + v.dump() + " is out of range");
        return static_cast<std::uint64_t>(d);
    }
    return v.get<std::uint64_t>();
}

// A single-precision figure from any JSON number. A number beyond the float
// range would become infinity, a value no measurement has.
inline float jsonToFloat(const nlohmann::ordered_json& v) {
    const double d = v.get<double>();
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        throw std::out_of_range("number " + v.dump() + " is out of range");
    return static_cast<float>(d);
}

}  // namespace gw
