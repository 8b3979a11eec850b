#include "rules/ProfileTakeOver.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "XPLMProcessing.h"
#include "analysis/Recorder.h"
#include "core/Clock.h"
#include "core/FlightLoopInterval.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/ConditionCheck.h"
#include "rules/ProfileRelease.h"

namespace {
// A frame's share: half a millisecond, so that the frame's other work still
// fits (one step, a condition compiled anew, may run over it).
constexpr auto kFrameBudget = std::chrono::microseconds(500);
// Of a download naming thousands of datarefs nobody publishes, a few are
// named; the count of the others follows once its names are looked up.
constexpr const char* kNotPrepared = "Live snapshot not prepared, dataref not found";
constexpr std::size_t kNotPreparedLines = 10;
constexpr std::int64_t kTakeOverSpan = 60'000'000;

// The profile lock, taken when `profile` is the process-wide one.
std::unique_lock<std::mutex> lockIfProcessWide(const AircraftConfig& profile) {
    std::unique_lock<std::mutex> lock(profileMutex(), std::defer_lock);
    if (&profile == AircraftConfig::Instance()) lock.lock();
    return lock;
}

// The current frame's share of time, spent by every take-over at work.
struct FrameShare {
    int frame = 0;
    bool started = false;
    ProfileTakeOver::Clock::time_point end;
};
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

bool ProfileTakeOver::frameAllowsStep() {
    static FrameShare share;
    const int frame = XPLMGetCycleNumber();
    if (!share.started || share.frame != frame) {
        share = FrameShare{frame, true, Clock::now() + frameBudget()};
        return true;
    }
    return Clock::now() < share.end;
}

ProfileTakeOver::ProfileTakeOver(AircraftConfig& owner, PreparedDownload download, OnlineSource source,
                                 bool autosave, bool inFrames)
    : owner(owner),
      download(std::move(download)),
      source(source),
      autosave(autosave),
      inFrames(inFrames),
      rulesInForce(&owner == AircraftConfig::Instance()),
      names(AllDref::gatheringFor(Recorder::Instance()->liveSnapshot)),
      notPreparedLines(kNotPreparedLines, kTakeOverSpan, ERROR, kNotPrepared) {
    conditions = this->download.profile.conditionsInReadingOrder();
}

ProfileTakeOver::~ProfileTakeOver() {
    if (looping) XPLMUnregisterFlightLoopCallback(flightLoop, this);
    // A take-over ended before its names were all looked up still says its count.
    notPreparedLines.sayCount();
}

bool ProfileTakeOver::work() {
    while (stage != Stage::done && (!inFrames || frameAllowsStep())) step();
    return stage == Stage::done;
}

void ProfileTakeOver::step() {
    switch (stage) {
        case Stage::lookingUp:
            if (lookUpNextName()) return;
            stage = Stage::evaluating;
            [[fallthrough]];
        case Stage::evaluating:
            if (evaluated < conditions.size()) {
                conditions[evaluated++]->isMetOn(names);
                return;
            }
            stage = Stage::adopting;
            [[fallthrough]];
        case Stage::adopting:
            adopt();
            stage = Stage::done;
            return;
        case Stage::done:
            return;
    }
}

bool ProfileTakeOver::lookUpNextName() {
    // As the recorder re-initialises its live snapshot: the built-in names,
    // then the replacements, each looked up, also one the live snapshot
    // looked up in vain before (quietly then). One the simulator does not
    // know yet (an aircraft's plug-in publishes it later) is left out with
    // its log lines, once, and the others still taken; the main loop adds it
    // to the live snapshot once it is published.
    const std::size_t builtins = AllDref::builtinNames.size();
    const auto& replacements = download.profile.replaceDref;
    if (!rulesInForce || lookedUp >= builtins + replacements.size()) {
        notPreparedLines.sayCount();
        return false;
    }
    const std::size_t next = lookedUp++;
    const std::string name = next < builtins ? AllDref::builtinNames[next] : replacements[next - builtins].second;
    const bool missingBefore = Recorder::Instance()->liveSnapshot.lookedUpInVain(name);
    if (!names.holdOwnName(name) && !missingBefore && notPreparedLines.allow())
        Log(ERROR, "%s: '%s'", kNotPrepared, name.c_str());
    return true;
}

void ProfileTakeOver::continueInLaterFrames() {
    looping = true;
    XPLMRegisterFlightLoopCallback(flightLoop, gw::kEveryFrame, this);
}

float ProfileTakeOver::flightLoop(float, float, int, void* refcon) {
    auto* self = static_cast<ProfileTakeOver*>(refcon);
    const bool done = gw::guardedValue(true, __PRETTY_FUNCTION__, [self] { return self->work(); });
    if (!done) return gw::kEveryFrame;
    // Ends this object: its destructor removes this loop.
    self->owner.stopTakeOver();
    return 0.0f;
}

void ProfileTakeOver::adopt() {
    // Every condition as if the profile were read now, when its rules take
    // effect: a group that holds at the adoption counts as judged from here.
    const gw::UtcTime now = std::chrono::floor<std::chrono::seconds>(gw::utcNow());
    for (ConditionCheck* condition : conditions) condition->lastFalse = now;
    {
        // The process-wide profile is read by the monitor's worker under its
        // lock, against copies of the live snapshot: rules and names change together.
        const std::unique_lock<std::mutex> lock = lockIfProcessWide(owner);
        // The replaced rules stay in the downloaded profile, to be freed elsewhere.
        owner.swapRules(download.profile);
        if (rulesInForce) Recorder::Instance()->liveSnapshot.takeNamesOf(names);
    }
    if (source == OFFICIAL) {
        owner.officialUnavailable = false;
        download.copy = OnlineInfo::Instance()->replaceDownloadedAC(std::move(download.copy));
    } else if (source == VIRTUALAIRLINE) {
        owner.vaUnavailable = false;
        download.copy = VAInfo::Instance()->replaceDownloadedAC(std::move(download.copy));
    }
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
    releaseDownload();
}

void ProfileTakeOver::end() noexcept {
    releaseDownload();
    owner.downloadPending = false;
}

void ProfileTakeOver::releaseDownload() noexcept {
    if (released) return;
    released = true;
    ProfileRelease& release = ProfileRelease::Instance();
    release.add(std::move(download.profile));
    release.add(std::move(download.copy));
}
