/*
 * Scans series that hold one value per tape sample, measuring every duration only through the
 * samples' time stamps. moveAlongTimes applies moveAlong to a plain list of times. findTouchdowns
 * walks the ground flag with one in-contact state, using moveAlongTimes for its 300 ms
 * confirmation, 1.5 s skip and 1 s bounce windows. heldExtreme uses the same moves to accept only
 * extremes the series stayed at for the hold time, falling back to the plain extreme.
 */
#include "analysis/TapeScans.h"

#include "analysis/ReportFigures.h"
#include "analysis/TapeTime.h"
#include "core/Log.h"

namespace gw {

std::size_t moveAlongTimes(const SampleTimes& times, int milliseconds, std::size_t index) {
    return moveAlong(
        times.size(), [&times](std::size_t i) { return times[i]; }, milliseconds, index);
}

std::vector<std::size_t> findTouchdowns(const std::vector<double>& onGround, const SampleTimes& times) {
    std::vector<std::size_t> starts;
    bool contact = false;
    // Samples 0 to 4 never start a touchdown.
    for (std::size_t n = 5; n < onGround.size(); ++n) {
        if (!contact && onGround[n] == 1) {
            const std::size_t held = moveAlongTimes(times, 300, n);
            bool holds = true;
            for (std::size_t k = n; k < held && holds; ++k) holds = onGround[k] != 0;
            if (holds) {
                contact = true;
                starts.push_back(n);
                // The jump lands n 1.5 s on; the end-of-contact check below then runs on that
                // sample before ++n. With 100 ms samples, a touchdown at 20 resumes at 35.
                n = moveAlongTimes(times, 1500, n);
            }
        }
        if (contact && onGround[n] == 0) {
            // Touching again within 1 s continues the same touchdown.
            const std::size_t until = moveAlongTimes(times, 1000, n);
            bool again = false;
            for (std::size_t k = n; k < until && !again; ++k) again = onGround[k] == 1;
            if (!again) contact = false;
        }
    }
    return starts;
}

double heldExtreme(const std::vector<double>& values, const SampleTimes& times, std::size_t first,
                   std::size_t last, bool seekMinimum, int holdMs, const std::string& dataref) {
    const auto beyond = [seekMinimum](double value, double than) { return seekMinimum ? value < than : value > than; };
    const boost::posix_time::time_duration hold = boost::posix_time::milliseconds(holdMs);
    // Starts at the sentinel, so the first value inside the range beats it.
    double extreme = seekMinimum ? kLeastNotComputed : kNotComputed;

    if (times.at(last) - times.at(first) < hold) {
        Log(ERROR, "Filter error: Duration to short: %s", dataref.c_str());
    } else {
        for (std::size_t i = first; i <= last; ++i) {
            // A candidate needs a whole hold window before the last sample.
            if (times[last] - times[i] < hold) break;
            const double candidate = values.at(i);
            if (!beyond(candidate, extreme)) continue;
            const std::size_t windowEnd = moveAlongTimes(times, holdMs, i);
            bool held = true;
            // Held means no window sample lies beyond the candidate. Seeking a maximum over 1.2,
            // 1.5, 1.3: 1.5 fails on 1.3, while 1.2 holds because every value stays at or above
            // it.
            for (std::size_t j = i; j < windowEnd && held; ++j) held = !beyond(candidate, values[j]);
            if (held) extreme = candidate;
        }
    }

    // Reached when the range was too short or no value held.
    if (isNotComputed(extreme)) {
        Log(ERROR, "Filter error, using default calculation. dataref: %s", dataref.c_str());
        for (std::size_t i = first; i <= last; ++i)
            if (beyond(values.at(i), extreme)) extreme = values[i];
    }
    return extreme;
}

}  // namespace gw
