// A downloaded profile taken over on the simulator thread within a bounded
// time per frame. What reading a profile there does is done in the same order:
// the datarefs of a re-initialised live snapshot looked up, each condition
// evaluated once in reading order (its log lines, its live flag, the datarefs
// it names looked up); then the rules are adopted at once under the profile
// lock, together with the live snapshot's new names, and what they replaced is
// freed off the simulator thread. A profile too large for one frame (a
// repository may serve thousands of requirements, each compiled anew) spreads
// over the next frames instead of stalling one, the previous rules in force
// meanwhile with every dataref they read.
#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/AllDref.h"
#include "core/LineAllowance.h"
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

    // What one frame may spend on taking downloads over, every take-over at
    // work in it together; tests shorten it.
    static Clock::duration& frameBudget();
    // Whether one more step of a take-over may run in the current frame
    // (simulator thread): the frame's first step always may, so that the
    // work goes on, and later ones while the frame's share lasts. So no frame
    // runs more than one step, one condition compiled however long, past it.
    static bool frameAllowsStep();

    // Takes `download` over into `owner` (whose slot holds this object).
    // `inFrames`: the work is shared out over frames; otherwise it is done at once.
    ProfileTakeOver(AircraftConfig& owner, PreparedDownload download, OnlineSource source, bool autosave,
                    bool inFrames);
    ~ProfileTakeOver();
    ProfileTakeOver(const ProfileTakeOver&) = delete;
    ProfileTakeOver& operator=(const ProfileTakeOver&) = delete;

    // Works within the current frame's share (in frames) or to the end; true
    // when everything is done.
    bool work();
    // Goes on in the frames that follow until done, then empties the owner's slot.
    void continueInLaterFrames();
    // Ends the take-over, adopted or not, before its owner's slot destroys
    // it: what it holds of profiles goes to ProfileRelease, and its owner has
    // no download pending any more, whatever an assignment copied into it.
    void end() noexcept;

private:
    enum class Stage { lookingUp, evaluating, adopting, done };

    static float flightLoop(float, float, int, void* refcon);
    void step();
    // Looks up one name of the live snapshot the adopted rules will have; false
    // when none is left.
    bool lookUpNextName();
    // The rules adopted, the source's copy recorded, the file saved when asked.
    void adopt();
    // What the take-over holds of profiles goes to ProfileRelease, to be freed
    // off the simulator thread: the download when the take-over ends before
    // the adoption, what the adopted rules replaced after it.
    void releaseDownload() noexcept;

    AircraftConfig& owner;
    PreparedDownload download;
    OnlineSource source;
    bool autosave;
    bool inFrames;
    // The rules in force are the process-wide profile's: the live snapshot
    // follows them.
    bool rulesInForce;
    Stage stage = Stage::lookingUp;
    // The live snapshot's names after the adoption: the built-in ones, the
    // download's replacements, and every name its conditions read, looked up
    // here while the live snapshot keeps serving the rules in force (which
    // remembers the names looked up in vain).
    AllDref names;
    std::size_t lookedUp = 0;
    gw::LineAllowance notPreparedLines;
    std::vector<ConditionCheck*> conditions;  // of download.profile, in reading order
    std::size_t evaluated = 0;
    bool released = false;
    bool looping = false;
};
