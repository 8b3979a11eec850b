#include "rules/ProfileTakeOver.h"

#include <exception>
#include <mutex>
#include <utility>

#include "XPLMProcessing.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/ConditionCheck.h"

namespace {
// A frame's share: half a millisecond, so that the frame's other work still
// fits (one step, a condition compiled anew, may run over it).
constexpr auto kFrameBudget = std::chrono::microseconds(500);

// The profile lock, taken when `profile` is the process-wide one.
std::unique_lock<std::mutex> lockIfProcessWide(const AircraftConfig& profile) {
    std::unique_lock<std::mutex> lock(profileMutex(), std::defer_lock);
    if (&profile == AircraftConfig::Instance()) lock.lock();
    return lock;
}
}  // namespace

const char* downloadSourceName(OnlineSource source) {
    switch (source) {
        case OFFICIAL: return "OFFICIAL";
        case VIRTUALAIRLINE: return "VIRTUALAIRLINE";
        default: return "INVALID";
    }
}

ProfileTakeOver::Clock::duration& ProfileTakeOver::frameBudget() {
    static Clock::duration budget = kFrameBudget;
    return budget;
}

ProfileTakeOver::ProfileTakeOver(AircraftConfig& owner, PreparedDownload download, OnlineSource source,
                                 bool autosave)
    : owner(owner), download(std::move(download)), source(source), autosave(autosave) {
    AircraftConfig::reinitialiseLiveSnapshot();
    conditions = this->download.profile.conditionsInReadingOrder();
}

ProfileTakeOver::~ProfileTakeOver() {
    if (looping) XPLMUnregisterFlightLoopCallback(flightLoop, this);
}

bool ProfileTakeOver::workUntil(Clock::time_point deadline) {
    do {
        switch (stage) {
            case Stage::evaluating:
                if (evaluated < conditions.size()) {
                    conditions[evaluated++]->isMet();
                } else {
                    stage = Stage::releasing;
                    adopt();
                }
                break;
            case Stage::releasing:
                if (!releaseOnePiece()) stage = Stage::done;
                break;
            case Stage::done: return true;
        }
    } while (stage != Stage::done && Clock::now() < deadline);
    return stage == Stage::done;
}

void ProfileTakeOver::continueInLaterFrames() {
    looping = true;
    XPLMRegisterFlightLoopCallback(flightLoop, -1.0f, this);
}

float ProfileTakeOver::flightLoop(float, float, int, void* refcon) {
    auto* self = static_cast<ProfileTakeOver*>(refcon);
    const bool done = gw::guardedValue(true, __PRETTY_FUNCTION__,
                                       [self] { return self->workUntil(Clock::now() + frameBudget()); });
    if (!done) return -1.0f;
    // Ends this object: its destructor removes this loop.
    self->owner.stopTakeOver();
    return 0.0f;
}

void ProfileTakeOver::adopt() {
    {
        // The process-wide profile is read by the monitor's worker under its lock.
        const std::unique_lock<std::mutex> lock = lockIfProcessWide(owner);
        // The replaced rules stay in the downloaded profile, to be released piece by piece.
        owner.swapRules(download.profile);
    }
    if (source == OFFICIAL) {
        owner.officialUnavailable = false;
        download.copy = OnlineInfo::Instance()->replaceDownloadedAC(std::move(download.copy));
    } else if (source == VIRTUALAIRLINE) {
        owner.vaUnavailable = false;
        download.copy = VAInfo::Instance()->replaceDownloadedAC(std::move(download.copy));
    }
    owner.downloadPending = false;
    Log(DEBUG, "processDownload: autosave=%d,done=%d,source=%s", autosave ? 1 : 0, 1, downloadSourceName(source));
    if (autosave) {
        Log(DEBUG, "AC autosave");
        const std::unique_lock<std::mutex> lock = lockIfProcessWide(owner);
        if (download.fileText.empty()) {
            owner.save();
        } else {
            owner.saveInBackground(std::move(download.fileText));
        }
    }
}

bool ProfileTakeOver::releaseOnePiece() {
    for (AircraftConfig* replaced : {&download.profile, &download.copy}) {
        auto& groups = replaced->requirementGroups;
        if (!groups.empty()) {
            auto& requirements = groups.back().requirements;
            if (requirements.empty()) {
                groups.pop_back();
            } else {
                requirements.pop_back();
            }
            return true;
        }
        if (!replaced->checkHeights.empty()) {
            replaced->checkHeights.pop_back();
            return true;
        }
    }
    return false;
}
