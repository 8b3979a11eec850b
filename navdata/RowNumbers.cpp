#include "navdata/RowNumbers.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>

#include "navdata/TextNumbers.h"

NumberRange latitudeWord(std::size_t word) { return {word, "latitude", -90, 90}; }

NumberRange longitudeWord(std::size_t word) { return {word, "longitude", -180, 180}; }

NumberRange floatWord(std::size_t word, const char* name) { return {word, name, -FLT_MAX, FLT_MAX}; }

void requireNumbersInRange(const std::vector<std::string_view>& words, std::initializer_list<NumberRange> ranges) {
    for (const NumberRange& range : ranges) {
        // A row shorter than the range's word index is not checked here.
        if (range.word >= words.size()) continue;
        const std::string_view word = words[range.word];
        double value = 0;
        bool overflow = false;
        try {
            value = textnumbers::toDouble(word);
        } catch (const std::invalid_argument&) {
            continue;
        } catch (const std::out_of_range&) {
            // A word that the standard conversion rejects as out of range is reported as out of
            // range.
            overflow = true;
        }
        if (!overflow && std::isfinite(value) && value >= range.min && value <= range.max) continue;
        // For example, "nan" converts to a value that is not finite and gets "is not a finite
        // number", while "91" as a latitude gets "latitude 91 is out of range".
        const char* why = overflow || std::isfinite(value) ? " is out of range" : " is not a finite number";
        throw std::out_of_range(std::string(range.name) + " " + std::string(word) + why);
    }
}
