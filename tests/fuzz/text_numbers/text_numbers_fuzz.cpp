// Number words of the navigation files: the fast conversions give exactly what
// std::stoi, std::stof and std::stod give for the same word, value or failure.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "fuzz/FuzzCheck.h"
#include "navdata/TextNumbers.h"

namespace {

// The value, or the kind of failure, as text so that both sides compare alike.
template <typename Convert>
std::string outcome(Convert convert) {
    try {
        const auto value = convert();
        if constexpr (std::is_floating_point_v<decltype(value)>) {
            if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
            char text[64];
            std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
            return text;
        } else {
            return std::to_string(value);
        }
    } catch (const std::invalid_argument&) {
        return "invalid";
    } catch (const std::out_of_range&) {
        return "out of range";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A word of a split line holds no white space and no zero byte.
    const std::string word(reinterpret_cast<const char*>(data), size);
    if (word.find_first_of(std::string(" \t\n\v\f\r\0", 7)) != std::string::npos) return 0;

    const std::string fastInt = outcome([&] { return textnumbers::toInt(word); });
    const std::string standardInt = outcome([&] { return std::stoi(word); });
    GW_FUZZ_CHECK(fastInt == standardInt, "toInt('%s') = %s, std::stoi = %s", word.c_str(),
                  fastInt.c_str(), standardInt.c_str());

    const std::string fastFloat = outcome([&] { return textnumbers::toFloat(word); });
    const std::string standardFloat = outcome([&] { return std::stof(word); });
    GW_FUZZ_CHECK(fastFloat == standardFloat, "toFloat('%s') = %s, std::stof = %s", word.c_str(),
                  fastFloat.c_str(), standardFloat.c_str());

    const std::string fastDouble = outcome([&] { return textnumbers::toDouble(word); });
    const std::string standardDouble = outcome([&] { return std::stod(word); });
    GW_FUZZ_CHECK(fastDouble == standardDouble, "toDouble('%s') = %s, std::stod = %s",
                  word.c_str(), fastDouble.c_str(), standardDouble.c_str());
    return 0;
}
