// The figures of flights or rounds whose frames may all be counted apart: a
// flight with nothing left to count gives no figure, which stays out of the
// median and is named in the row; a row of nothing measured says so.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/Measured.h"

using gw::bench::Measured;

TEST(MeasuredFigures, AFlightWithNothingLeftToCountStaysOutOfTheMedian) {
    const Measured none;
    const struct {
        std::vector<Measured> figures;
        std::string each;
        bool range;
        Measured median;
        std::string text;
    } cases[] = {
        {{0.1, 0.3, 0.2}, "flights", false, 0.2, "0.200 ms (median of 3 flights)"},
        // Two flights whose frames another program took: not a 0 each.
        {{0.27, none, none}, "flights", false, 0.27,
         "0.270 ms (median of the 1 of 3 flights with a frame left to count)"},
        {{none, 0.3, 0.1, none, 0.2}, "rounds", true, 0.2,
         "0.200 ms (median of the 3 of 5 rounds with a frame left to count; 0.100 ms to 0.300 ms)"},
        {{0.25, 0.05, 0.4, 0.15, 0.3}, "rounds", true, 0.25,
         "0.250 ms (median of 5 rounds; 0.050 ms to 0.400 ms)"},
        // A frame measured at nothing is a figure.
        {{0.0, none, 0.0}, "flights", false, 0.0, "0.000 ms (median of the 2 of 3 flights with a frame left to count)"},
        {{none, none, none}, "flights", false, none, "not measured (no frame left to count in any of 3 flights)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gw::bench::medianOfMeasured(c.figures), c.median);
        EXPECT_EQ(gw::bench::medianText(c.figures, c.each, c.range), c.text);
    }
}

TEST(MeasuredFigures, TheWorstOfNothingIsNone) {
    EXPECT_EQ(gw::bench::worstOf({}), std::nullopt);
    EXPECT_EQ(gw::bench::worstOf({0.2, 0.5, 0.1}), 0.5);
    EXPECT_EQ(gw::bench::msText(std::nullopt, "none counted"), "none counted");
    EXPECT_EQ(gw::bench::msText(0.0, "none counted"), "0.000 ms");
}
