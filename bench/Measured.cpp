/*
 * Turns per-flight or per-round figures, each measured or absent, into single figures and row
 * text. Absent figures are dropped before any median, lowest or highest is taken. When none was
 * measured, the result is no figure, or a "not measured" text, rather than a zero.
 */
#include "bench/Measured.h"

#include <algorithm>
#include <cstdio>

#include "bench/BenchMain.h"

namespace gw::bench {
namespace {

std::vector<double> measuredOnly(const std::vector<Measured>& figures) {
    std::vector<double> values;
    for (const Measured& figure : figures)
        if (figure) values.push_back(*figure);
    return values;
}

}  // namespace

std::string msText(const Measured& ms, const std::string& instead) {
    if (!ms) return instead;
    char text[32];
    // Three decimals: 0.27 prints as "0.270 ms".
    std::snprintf(text, sizeof text, "%.3f ms", *ms);
    return text;
}

Measured worstOf(const std::vector<double>& values) {
    if (values.empty()) return std::nullopt;
    return *std::max_element(values.begin(), values.end());
}

Measured medianOfMeasured(const std::vector<Measured>& figures) {
    const std::vector<double> values = measuredOnly(figures);
    if (values.empty()) return std::nullopt;
    // With an even count, the median takes the upper middle value: of 0.1, 0.2, 0.3 and 0.4 it
    // gives 0.3.
    return median(values);
}

std::string medianText(const std::vector<Measured>& figures, const std::string& each, bool range) {
    const std::vector<double> values = measuredOnly(figures);
    const std::string all = std::to_string(figures.size());
    if (values.empty()) return "not measured (no frame left to count in any of " + all + " " + each + ")";
    // Figures {0.27, none, none} with "flights" give "the 1 of 3 flights with a frame left to
    // count".
    const std::string of = values.size() == figures.size()
                               ? all + " " + each
                               : "the " + std::to_string(values.size()) + " of " + all + " " + each +
                                     " with a frame left to count";
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    // These values are all measured, so the empty fallback is never used.
    const std::string spread = range ? "; " + msText(*lowest, "") + " to " + msText(*highest, "") : "";
    return msText(median(values), "") + " (median of " + of + spread + ")";
}

}  // namespace gw::bench
