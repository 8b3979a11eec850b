/*
 * Keeps the shared rate-limited line for moveAlong's overflow log and the text form of logged
 * durations.
 */
#include "analysis/TapeTime.h"

#include <boost/date_time/posix_time/time_formatters.hpp>

namespace gw {

RepeatableLine& moveTapeOverflowLines() {
    // Built on first use and shared by every caller.
    static RepeatableLine lines{10, RepeatableLine::kMinute, ERROR, "MoveTape overflow"};
    return lines;
}

std::string elapsedText(boost::posix_time::time_duration elapsed) {
    // "HH:MM:SS[.ffffff]" without its hours and minutes.
    const std::string text = boost::posix_time::to_simple_string(elapsed);
    // Example: 00:00:02.153402 becomes 02.153402.
    return text.size() > 6 ? text.substr(6) : text;
}

}  // namespace gw

std::string TimeMeasure::resetStr() {
    const boost::posix_time::ptime now = gw::utcTimePointNow();
    const boost::posix_time::time_duration elapsed = now - last;
    last = now;
    return gw::elapsedText(elapsed);
}
