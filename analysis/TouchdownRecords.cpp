#include "analysis/TouchdownRecords.h"

namespace {
// The first seconds of a flight (loading, placing the aircraft) are ignored.
constexpr float kSettleSeconds = 5.0f;
// A start or liftoff time at or below this counts as unset.
constexpr float kUnsetBelow = 4.0f;
// A new contact this soon after a liftoff continues the same record.
constexpr float kBounceMerge = 0.5f;
// A contact shorter than this is a wheel touch, not a touchdown.
constexpr float kShortestContact = 0.2f;
// A record closes this long after its liftoff while in the air ...
constexpr float kCloseInTheAir = 2.0f;
// ... or this long after its contact began while on the ground.
constexpr float kCloseOnTheGround = 1.5f;
constexpr float kKeepSeconds = 10.0f;
}  // namespace

void TouchdownRecords::close() {
    // A record whose contact never began holds nothing worth listing.
    if (measuring.start != 0) finished.push_back(measuring);
    measuring = TDI_Touchdown{};
}

void TouchdownRecords::checkTouchdown(const ContactReading& r) {
    if (r.flightTime < kSettleSeconds) return;
    const float now = r.runningTime;
    const int og = r.onGround;
    TDI_Touchdown& t = measuring;

    if (og != lastOnGround && og == 1) {
        if (now - t.liftoff > kBounceMerge) close();
        t.start = now;
        t.liftoff = 0;
    }
    if (og == 0 && t.start > kUnsetBelow && t.liftoff < kUnsetBelow) t.liftoff = now;
    if (t.start > kUnsetBelow && t.liftoff > kUnsetBelow && t.liftoff - t.start < kShortestContact)
        t = TDI_Touchdown{};
    if (t.liftoff > kUnsetBelow && now - t.liftoff > kCloseInTheAir) {
        close();
    } else if (t.start > 1 && og == 1) {
        if (now - t.start > kCloseOnTheGround) {
            // A closed record takes no further peaks.
            close();
        } else {
            if (t.minFpm > r.verticalSpeedFpm) t.minFpm = r.verticalSpeedFpm;
            if (r.gLoad > t.maxG) t.maxG = r.gLoad;
        }
    }
    lastOnGround = og;
}

void TouchdownRecords::removeOldTouchdowns(float runningTime) {
    if (!finished.empty() && runningTime - finished.front().start > kKeepSeconds) finished.pop_front();
}
