// The scans of the landing analysis over series read from a recorded tape:
// the touchdowns in the ground-contact flag, and extremes held for a while.
// A series holds one value per sample of the tape; `times` holds every
// sample's time stamp. Values only: no simulator, no snapshots.
#pragma once
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <cstddef>
#include <string>
#include <vector>

namespace gw {

using SampleTimes = std::vector<boost::posix_time::ptime>;

// Tape::moveTape over the time stamps alone (`index` on the tape).
std::size_t moveAlongTimes(const SampleTimes& times, int milliseconds, std::size_t index);

// The samples at which touchdowns began, in order. From sample 5 on, a
// contact (flag exactly 1) that holds for 300 ms starts a touchdown, and the
// 1.5 s after it are skipped; a touchdown ends only once the flag has been 0
// for 1 s, so a shorter bounce belongs to it.
std::vector<std::size_t> findTouchdowns(const std::vector<double>& onGround, const SampleTimes& times);

// The least (seekMinimum) or greatest value of samples first..last that the
// series stayed at or beyond for `holdMs` from where it was reached; else, with
// an ERROR line naming `dataref`, the plain extreme of those samples; else the
// sentinel (+9999 for a least value, -9999 for a greatest). Only the values of
// samples first..last are read; a range shorter than the hold is logged.
double heldExtreme(const std::vector<double>& values, const SampleTimes& times, std::size_t first,
                   std::size_t last, bool seekMinimum, int holdMs, const std::string& dataref);

}  // namespace gw
