// The plug-in's UTC clock as the Boost time point that snapshots, tapes and
// reports stamp their moments with.
#pragma once
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "core/Clock.h"

namespace gw {

inline boost::posix_time::ptime utcTimePointNow() {
    static const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    return epoch + boost::posix_time::microseconds(utcMicroseconds());
}

}  // namespace gw
