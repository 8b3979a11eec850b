/*
 * Writes a sample's moment as its index and ISO extended text. Reading splits the text at its T:
 * the part before is parsed as a date and the part after as a time of day. The two are joined only
 * after the time of day passes its range check. from_json returns what gw::readJsonLogged gives
 * for the reading lambda.
 */
#include "analysis/Timestamp.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "core/JsonNumbers.h"
#include "core/JsonReader.h"

namespace pt = boost::posix_time;

ordered_json Timestamp::to_json() const {
    ordered_json j = ordered_json::object();
    j["index"] = index;
    j["iso"] = pt::to_iso_extended_string(time);
    return j;
}

bool Timestamp::from_json(const ordered_json& j) {
    return gw::readJsonLogged(__PRETTY_FUNCTION__, [&] {
        index = gw::jsonToUnsigned(j.at("index"));
        const std::string iso = j.at("iso").get<std::string>();
        const std::size_t t = iso.find('T');
        // Without a T the whole text is taken as the date and an empty text as the time of day.
        const boost::gregorian::date day = boost::gregorian::from_string(iso.substr(0, t));
        const pt::time_duration timeOfDay =
            pt::duration_from_string(t == std::string::npos ? std::string() : iso.substr(t + 1));
        // Anything else would move the time to another day, or beyond the
        // years a time can be written in.
        if (timeOfDay.is_special() || timeOfDay.is_negative() || timeOfDay >= pt::hours(24))
            throw std::out_of_range("time of day out of range: " + iso);
        // Assigned last, so a rejected text leaves the time unchanged although the index at the
        // top was already read.
        time = pt::ptime(day, timeOfDay);
    });
}
