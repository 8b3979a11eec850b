// The moment of one recorded sample: its UTC time stamp and its position in
// the tape's analysis copy.
#pragma once
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

using ordered_json = nlohmann::ordered_json;

struct Timestamp {
    boost::posix_time::ptime time;  // not_a_date_time while unset
    std::uint64_t index = 0;

    bool isSet() const { return !time.is_special(); }

    // {"index", "iso"}: ISO 8601 extended UTC text with microseconds only when
    // they are not zero; "not-a-date-time" when unset.
    ordered_json to_json() const;
    // Reads "index", then "iso"; a text that is no date and time of day fails
    // after the index was taken and leaves the time as it was.
    bool from_json(const ordered_json& j);
};
