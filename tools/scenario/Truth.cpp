// Measuring a flown scenario and writing truth.json.
#include "tools/scenario/Truth.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace scenario {
namespace {

// Length of the window after each contact over which the touchdown's G and sink rate are taken.
constexpr double kWindowSeconds = 1.5;

// 1 m/s is about 3.28 ft/s, so -1 m/s gives about -197 fpm.
double fpm(double mps) { return mps * kFeetPerMetre * 60.0; }

}  // namespace

Truth TruthRecorder::measure(const Flight& flight, double taxiSpeedKn) const {
    Truth truth;
    const std::vector<State>& f = frames_;
    if (f.empty()) return truth;
    truth.endTime = f.back().time;
    truth.minAglFt = f.front().aglM * kFeetPerMetre;
    std::vector<std::size_t> contacts;
    for (std::size_t i = 0; i < f.size(); ++i) {
        truth.minAglFt = std::min(truth.minAglFt, f[i].aglM * kFeetPerMetre);
        // A contact is a frame on the ground after one that was not. Frame 0 can never count, so
        // every contact index is at least 1 and `n - 1` below is valid.
        if (i > 0 && f[i].onGround && !f[i - 1].onGround) contacts.push_back(i);
    }

    for (std::size_t n : contacts) {
        TouchdownTruth td;
        const State& c = f[n];
        const State& before = f[n - 1];
        td.time = c.time;
        td.position = c.position;
        td.thresholdM = c.thresholdM;
        td.centerlineM = c.centerlineM;
        // Speed and attitude come from the frame before contact. Position and runway distances
        // come from the contact frame itself.
        td.indicatedKn = before.indicatedKn;
        td.bankDeg = before.bankDeg;
        td.pitchDeg = before.pitchDeg;
        td.sideslipDeg = before.sideslipDeg;
        td.headingTrue = before.headingTrue;
        td.trackTrue = before.trackTrue;
        td.gLoad = c.gLoad;
        td.vsFpm = fpm(c.verticalSpeedMps);
        td.vsAtContactFpm = fpm(before.verticalSpeedMps);
        // The window ends with the first frame past contact + 1.5 s, which still counts.
        for (std::size_t i = n; i < f.size(); ++i) {
            // The frame that first passes the window's end is still included, because the break
            // comes after the update.
            td.gLoad = std::max(td.gLoad, f[i].gLoad);
            td.vsFpm = std::min(td.vsFpm, fpm(f[i].verticalSpeedMps));
            if (f[i].time > c.time + kWindowSeconds) break;
        }
        truth.touchdowns.push_back(td);
    }
    // No contact means a go-around: crossing height and rollout stay empty.
    if (contacts.empty()) return truth;

    const std::size_t first = contacts.front();
    const std::size_t last = contacts.back();
    // Starting at 999 m means a frame before the first contact counts only within 999 m of the
    // threshold. Ties keep the earlier frame, and crossingHeightFt stays empty when no frame
    // qualifies.
    double nearest = 999;
    for (std::size_t i = 0; i < first; ++i) {
        if (std::fabs(f[i].thresholdM) < nearest) {
            nearest = std::fabs(f[i].thresholdM);
            truth.crossingHeightFt = f[i].aglM * kFeetPerMetre;
        }
    }
    // Only flight after the last contact counts. A bounce that lands again is not airborne here,
    // but a touch-and-go is, and then no rollout is measured.
    for (std::size_t i = last; i < f.size(); ++i)
        if (!f[i].onGround) truth.airborneAfterTouchdown = true;
    if (truth.airborneAfterTouchdown) return truth;

    // The recording ends when the ground speed falls below the taxi speed - 1;
    // the rollout ends at its last frame above the taxi speed + 1.
    std::size_t tapeEnd = f.size();
    // With the default 30 kn taxi speed, the tape ends at the first frame below 29 kn.
    for (std::size_t i = last; i < f.size(); ++i) {
        if (f[i].groundspeedMps * kKnotsPerMps < taxiSpeedKn - 1) {
            tapeEnd = i;
            break;
        }
    }
    std::optional<std::size_t> end;
    for (std::size_t i = last; i < tapeEnd; ++i)
        if (f[i].groundspeedMps * kKnotsPerMps > taxiSpeedKn + 1) end = i;
    if (!end) return truth;
    std::optional<std::size_t> above50;
    // The last frame above 50 ft before the first contact. Without one, landingDistance50M is 0.
    for (std::size_t i = 0; i < first; ++i)
        if (f[i].aglM * kFeetPerMetre > 50) above50 = i;

    RolloutTruth r;
    r.endTime = f[*end].time;
    r.endPosition = f[*end].position;
    r.endThresholdM = f[*end].thresholdM;
    r.endCenterlineM = f[*end].centerlineM;
    // Both distances are differences of thresholdM. A touchdown at 400 m and an end at 1400 m give
    // a roll of 1000 m.
    r.rollDistanceM = f[*end].thresholdM - f[first].thresholdM;
    r.landingDistance50M = above50 ? f[*end].thresholdM - f[*above50].thresholdM : 0;
    // usableLengthM is the length less the displaced part, matching thresholdM, which is measured
    // from the landing threshold.
    r.remainingM = flight.usableLengthM() - f[*end].thresholdM;
    // The scan covers the last contact through the end frame, and the maximum starts from 0.
    for (std::size_t i = last; i <= *end; ++i) r.maxCenterlineM = std::max(r.maxCenterlineM, std::fabs(f[i].centerlineM));
    truth.rollout = r;
    return truth;
}

nlohmann::ordered_json truthJson(const Flight& flight, const FlightOptions& options, double dt, const Truth& truth) {
    using nlohmann::ordered_json;
    const Runway& rwy = flight.runway();
    // ordered_json keeps insertion order, so the keys appear in the file in the order they are set
    // here.
    ordered_json j;
    j["scenario"] = info(options.kind).name;
    j["seed"] = options.seed;
    j["dt_s"] = dt;
    j["sim_time_at_start_s"] = truth.simulatorTimeAtStart;
    j["airport"] = {{"icao", rwy.airportIcao}, {"name", rwy.airportName}, {"elevation_ft", rwy.elevationFt}};
    j["runway"] = {{"name", rwy.name},
                   {"heading_true_deg", flight.runwayHeadingTrue()},
                   {"length_m", flight.lengthM()},
                   {"usable_m", flight.usableLengthM()},
                   {"width_m", rwy.widthM},
                   {"displaced_threshold_m", rwy.displacedM},
                   {"begin", {{"lat", rwy.begin.lat}, {"lon", rwy.begin.lon}}},
                   {"end", {{"lat", rwy.end.lat}, {"lon", rwy.end.lon}}}};
    // approach_aid stays null unless NAV1 was tuned. The gs object is added only when the aid has
    // a glideslope.
    ordered_json aid = nullptr;
    if (flight.ilsTuned()) {
        const ApproachAid& a = *flight.aid();
        aid = {{"kind", a.isIls() ? "ILS" : "LOC"},
               {"loc", {{"type", a.loc.type}, {"ident", a.loc.ident}, {"freq", a.loc.freq},
                        {"course_true_deg", a.loc.courseTrue}, {"lat", a.loc.position.lat}, {"lon", a.loc.position.lon}}}};
        if (a.gs)
            aid["gs"] = {{"ident", a.gs->ident}, {"freq", a.gs->freq}, {"angle_deg", a.gs->angleDeg},
                         {"lat", a.gs->position.lat}, {"lon", a.gs->position.lon}};
    }
    j["approach_aid"] = aid;
    // 0 when not tuned, the same convention State uses for nav1Freq.
    j["nav1_freq"] = flight.ilsTuned() ? flight.aid()->loc.freq : 0;
    const State& s = flight.state();
    // Wind taken from the last state, with its speed converted to knots.
    j["wind"] = {{"from_true_deg", s.windFromTrue}, {"speed_kn", s.windSpeedMps * kKnotsPerMps}};

    ordered_json touchdowns = ordered_json::array();
    for (const TouchdownTruth& td : truth.touchdowns)
        touchdowns.push_back({{"time_s", td.time},
                              {"lat", td.position.lat},
                              {"lon", td.position.lon},
                              {"threshold_dist_m", td.thresholdM},
                              {"centerline_dist_m", td.centerlineM},
                              {"vs_fpm", td.vsFpm},
                              {"vs_at_contact_fpm", td.vsAtContactFpm},
                              {"g", td.gLoad},
                              {"ias_kn", td.indicatedKn},
                              {"bank_deg", td.bankDeg},
                              {"pitch_deg", td.pitchDeg},
                              {"sideslip_deg", td.sideslipDeg},
                              // The sideslip ("sim/flightmodel/position/beta") is what the report calls crab.
                              {"crab_deg", td.sideslipDeg},
                              {"heading_true_deg", td.headingTrue},
                              {"track_true_deg", td.trackTrue}});
    j["touchdowns"] = touchdowns;
    j["touchdown_count"] = truth.touchdowns.size();
    // null when no frame came within 999 m of the threshold.
    j["threshold_crossing_height_ft"] = truth.crossingHeightFt ? ordered_json(*truth.crossingHeightFt) : ordered_json();
    // A touch-and-go also reports true, since it is airborne after its last touchdown.
    j["go_around"] = truth.touchdowns.empty() || truth.airborneAfterTouchdown;
    if (truth.rollout)
        j["rollout"] = {{"taxi_speed_kn", kProfileTaxiSpeedKn},
                        {"end_time_s", truth.rollout->endTime},
                        {"end", {{"lat", truth.rollout->endPosition.lat},
                                 {"lon", truth.rollout->endPosition.lon},
                                 {"threshold_dist_m", truth.rollout->endThresholdM},
                                 {"centerline_dist_m", truth.rollout->endCenterlineM}}},
                        {"roll_dist_m", truth.rollout->rollDistanceM},
                        {"landing_dist50_m", truth.rollout->landingDistance50M},
                        {"rwy_remaining_m", truth.rollout->remainingM},
                        {"max_centerline_dist_m", truth.rollout->maxCenterlineM}};
    else
        j["rollout"] = nullptr;
    j["min_agl_ft"] = truth.minAglFt;
    j["duration_s"] = truth.endTime;
    return j;
}

}  // namespace scenario
