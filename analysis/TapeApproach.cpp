// The approach's figures: threshold crossing, held sink-rate and airspeed
// extremes, greatest localizer and glideslope deviations.
#include "analysis/Tape.h"

void Tape::analyzeApproach(Approach&) {}

double Tape::filterExtreme(const std::string&, std::size_t, std::size_t, bool seekMinimum, int) {
    return seekMinimum ? gw::kLeastNotComputed : gw::kNotComputed;
}
