// Figures over frames of which some are counted apart (another program took
// the simulator thread's processor in them, and their time is not the
// plug-in's): a figure is measured or absent, never a 0 in place of nothing.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace gw::bench {

// A figure of one flight or round: none when it left nothing to count.
using Measured = std::optional<double>;

// "0.270 ms", or `instead` when not measured.
std::string msText(const Measured& ms, const std::string& instead);

// The worst of `values`; none when there is none.
Measured worstOf(const std::vector<double>& values);

// The median of the figures measured; none when none was.
Measured medianOfMeasured(const std::vector<Measured>& figures);

// The row's text for one figure in ms per flight or round (`each`:
// "flights", "rounds"), with the lowest and highest when `range`:
//   "0.200 ms (median of 3 flights)", "0.200 ms (median of 5 rounds; 0.100 ms to 0.300 ms)",
//   "0.270 ms (median of the 1 of 3 flights with a frame left to count)",
//   "not measured (no frame left to count in any of 3 flights)".
std::string medianText(const std::vector<Measured>& figures, const std::string& each, bool range = false);

}  // namespace gw::bench
