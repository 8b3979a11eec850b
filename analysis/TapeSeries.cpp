/*
 * Reads recorded values by dataref name. valueAt reads one sample, series repeats it over a range,
 * and timesOf collects the time stamps the scans need.
 */
#include "analysis/TapeSeries.h"

namespace gw::recorded {

double valueAt(AllDref& sample, const std::string& name, bool resolveAlias) {
    return sample.getAdditional(name, resolveAlias).val();
}

std::vector<double> series(std::vector<AllDref>& samples, const std::string& name, std::size_t first,
                           std::size_t last) {
    // Zero-filled to tape length so indexes match.
    std::vector<double> values(samples.size(), 0.0);
    for (std::size_t i = first; i <= last; ++i) values[i] = valueAt(samples.at(i), name);
    return values;
}

SampleTimes timesOf(const std::vector<AllDref>& samples) {
    SampleTimes times;
    times.reserve(samples.size());
    for (const AllDref& sample : samples) times.push_back(sample.getTimestamp());
    return times;
}

}  // namespace gw::recorded
