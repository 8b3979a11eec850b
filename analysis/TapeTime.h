// Time along a recorded tape: moving from one sample to the one a given time
// away, and the stopwatch whose readings the analysis logs. Values only.
#pragma once
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <cstddef>
#include <string>

#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "core/UtcTimePoint.h"

namespace gw {

// A marker far before a landing's samples is moved along for each rule that
// names it, at every landing: its line comes a few times a minute.
RepeatableLine& moveTapeOverflowLines();

// Most samples one move along a tape passes.
constexpr std::size_t kMostSamplesMoved = 10001;

// The sample reached by moving `milliseconds` from sample `index` (which must
// lie on the tape) of a tape of `size` samples, whose time stamps timeAt(i)
// gives. Forward: the first sample at or after the target, never past the
// second-to-last sample. Backward: the first sample at or before the target,
// never below sample 2; a backward move stopped by the sample limit is logged.
template <typename TimeAt>
std::size_t moveAlong(std::size_t size, const TimeAt& timeAt, int milliseconds, std::size_t index) {
    const boost::posix_time::ptime target = timeAt(index) + boost::posix_time::milliseconds(milliseconds);
    std::size_t i = index;
    if (milliseconds >= 0) {
        while (timeAt(i) < target) {
            if (i + 2 >= size) break;
            ++i;
            if (i == index + kMostSamplesMoved) break;
        }
        return i;
    }
    while (i > 2 && target < timeAt(i)) {
        --i;
        if (index >= kMostSamplesMoved && i == index - kMostSamplesMoved) {
            if (moveTapeOverflowLines().allow()) Log(ERROR, "MoveTape overflow");
            break;
        }
    }
    return i;
}

// A duration as the analysis logs it: two-digit seconds, then a point and six
// digits of microseconds when there are any ("00.153402", "02").
std::string elapsedText(boost::posix_time::time_duration elapsed);

}  // namespace gw

// Stopwatch of the analysis' log lines.
class TimeMeasure {
public:
    // The time since the stopwatch started or was last read, as elapsedText
    // gives it; restarts the stopwatch.
    std::string resetStr();

    boost::posix_time::ptime last = gw::utcTimePointNow();
};
