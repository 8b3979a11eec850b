// Reading whole numbers from profile files: a floating value is cut to an
// integer, as the file format allows, but a value beyond int's range is refused
// instead of wrapping into a wrong height or speed.
#pragma once
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "core/JsonInput.h"

namespace gw {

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

// j[key] as an int, `fallback` when absent; j must be an object.
inline int jsonIntOr(const nlohmann::ordered_json& j, const char* key, int fallback) {
    const nlohmann::ordered_json& value = jsonMember(j, key, nullJson());
    return &value == &nullJson() ? fallback : jsonToInt(value);
}

}  // namespace gw
