// The tape's helpers over its analysis samples: a sample's moment, moving
// along the samples by time, and the moments requirement markers stand for.
#include <functional>
#include <map>
#include <stdexcept>

#include "analysis/Tape.h"
#include "analysis/TapeTime.h"
#include "core/Log.h"

// samples.at throws for an index off the tape before the timestamp is touched, so a failed call
// leaves it unchanged.
void Tape::setTimestamp(Timestamp& timestamp, std::size_t index) {
    const boost::posix_time::ptime time = samples.at(index).getTimestamp();
    timestamp.index = index;
    timestamp.time = time;
}

// An index off the tape is logged and handed back unchanged; otherwise gw::moveAlong's bounds
// apply.
std::size_t Tape::moveTape(int milliseconds, std::size_t index) {
    try {
        samples.at(index);
    } catch (const std::out_of_range& e) {
        Log(ERROR, "Exception in moveTape: %s", e.what());
        return index;
    }
    return gw::moveAlong(
        samples.size(), [this](std::size_t i) { return samples[i].getTimestamp(); }, milliseconds, index);
}

// An unknown marker gives nullopt. Known markers can throw: the touchdown ones with no touchdowns,
// and #CH and #TAXI through value() when the approach or rollout is unset.
std::optional<std::size_t> Tape::StringToTimestamp(const std::string& marker) {
    using Resolve = std::function<std::size_t(Tape&)>;
    const auto first = [](Tape& t) -> std::size_t { return t.report.analysis.touchdowns.at(0).timestamp.index; };
    const auto last = [](Tape& t) -> std::size_t {
        const auto& touchdowns = t.report.analysis.touchdowns;
        return touchdowns.at(touchdowns.size() - 1).timestamp.index;
    };
    // Built once on first call; each entry takes the tape as its argument rather than capturing
    // this, so one table serves every Tape.
    static const std::map<std::string, Resolve> markers = {
        {"#CH", [](Tape& t) -> std::size_t { return t.report.analysis.app.value().begin.index; }},
        {"#TD-3000ms", [first](Tape& t) { return t.moveTape(-3000, first(t)); }},
        {"#TD_FIRST", first},
        {"#TD_LAST", last},
        {"#TD+3000ms", [last](Tape& t) { return t.moveTape(3000, last(t)); }},
        {"#TAXI", [](Tape& t) -> std::size_t { return t.report.analysis.rollout.value().end.index; }},
    };
    const auto found = markers.find(marker);
    if (found == markers.end()) return std::nullopt;
    return found->second(*this);
}
