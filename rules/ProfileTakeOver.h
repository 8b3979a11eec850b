// A downloaded profile taken over on the simulator thread within a bounded
// time per frame. What reading a profile there does is done in the same order:
// the live snapshot re-initialised, each condition evaluated once in reading
// order (its log lines, its live flag, the datarefs it names looked up); then
// the rules are adopted at once under the profile lock, and what they replaced
// is released. A profile too large for one frame (a repository may serve
// thousands of requirements, each compiled anew) spreads over the next frames
// instead of stalling one.
#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "online/ReportServer.h"
#include "rules/AircraftConfig.h"

class ConditionCheck;

// The source's name in the download's log lines.
const char* downloadSourceName(OnlineSource source);

// A downloaded profile as the request queue's worker made it: the profile
// read with its conditions made ready, a copy of it for the source's version
// information, and its file's text when it is to be saved.
struct PreparedDownload {
    AircraftConfig profile;
    AircraftConfig copy;
    std::string fileText;
};

class ProfileTakeOver {
public:
    using Clock = std::chrono::steady_clock;

    // What one frame may spend on a take-over; tests shorten it.
    static Clock::duration& frameBudget();

    // Takes `download` over into `owner` (whose slot holds this object).
    ProfileTakeOver(AircraftConfig& owner, PreparedDownload download, OnlineSource source, bool autosave);
    ~ProfileTakeOver();
    ProfileTakeOver(const ProfileTakeOver&) = delete;
    ProfileTakeOver& operator=(const ProfileTakeOver&) = delete;

    // Works until `deadline`, one step at least; true when everything is done.
    bool workUntil(Clock::time_point deadline);
    // Goes on in the frames that follow until done, then empties the owner's slot.
    void continueInLaterFrames();

private:
    enum class Stage { evaluating, releasing, done };

    static float flightLoop(float, float, int, void* refcon);
    // The rules adopted, the source's copy recorded, the file saved when asked.
    void adopt();
    // Frees one piece of what the adoption replaced; false when nothing is left.
    bool releaseOnePiece();

    AircraftConfig& owner;
    PreparedDownload download;
    OnlineSource source;
    bool autosave;
    Stage stage = Stage::evaluating;
    std::vector<ConditionCheck*> conditions;  // of download.profile, in reading order
    std::size_t evaluated = 0;
    bool looping = false;
};
