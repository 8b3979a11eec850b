// The figures of a landing report: single-precision values with sentinels for
// "not computed", written to JSON as the double of the float so that a report
// read back yields the same float again.
#pragma once
#include <nlohmann/json.hpp>

#include "core/JsonNumbers.h"

namespace gw {

// Start of a figure that tracks a greatest value, and of every other figure
// not yet measured.
constexpr float kNotComputed = -9999.0f;
// Start of a figure that tracks a least value.
constexpr float kLeastNotComputed = 9999.0f;

// Whether a figure still holds a start value, that is, was not computed.
constexpr bool isNotComputed(double value) { return value == kNotComputed || value == kLeastNotComputed; }

// A value that is not finite is written as null by the JSON library.
inline nlohmann::ordered_json figureJson(float value) { return static_cast<double>(value); }

// The figure `key` of an object: required, any JSON number within float range.
inline float readFigure(const nlohmann::ordered_json& object, const char* key) {
    return jsonToFloat(object.at(key));
}

// The figure `key` of an object, `fallback` when the key is absent; a value of
// another type, null included, fails as a required one does.
inline float readFigureOr(const nlohmann::ordered_json& object, const char* key, float fallback) {
    if (object.is_object() && !object.contains(key)) return fallback;
    return readFigure(object, key);
}

}  // namespace gw

// A figure kept only as its greatest (or, for sink rates, most negative) value.
struct FigureMax {
    float max;
};

// A figure kept as its least and greatest values.
struct FigureRange {
    float min;
    float max;
};
