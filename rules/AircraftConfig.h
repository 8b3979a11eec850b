// The aircraft profile: whether and how landings of one aircraft type are
// judged. One process-wide profile belongs to the aircraft now loaded.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/ReportServer.h"
#include "rules/CheckHeight.h"
#include "rules/MinVector.h"
#include "rules/RequirementGroup.h"

class ServerAnswer;
class ProfileTakeOver;
struct PreparedDownload;
struct DownloadReading;

class AircraftConfig {
public:
    class CheckHeightsVector : public MinVector<CheckHeight> {
    public:
        CheckHeightsVector();
        explicit CheckHeightsVector(std::vector<CheckHeight> heights);

        // Unlike MinVector, also removes the only entry and re-adds the built-in one.
        void erase(int index);
        int get_manual_preselect() const;
        void set_manual_preselect(int index);
        void remove_manual_preselect() { set_manual_preselect(-1); }
    };

    AircraftConfig() = default;
    // The profile of one aircraft: file name from the ICAO code and the first
    // five characters of the author, in the profile folder below the working folder.
    AircraftConfig(const std::string& icao, const std::string& author, bool unused);

    static AircraftConfig* Instance();

    void init(const std::string& newPath) { path = newPath; }
    std::string getPath() const { return path; }
    void setICAO(const std::string& text) { icao = text; }
    std::string getICAO() const { return icao; }
    void setAuthor(const std::string& text) { author = text; }
    std::string getAuthor() const { return author; }
    bool empty() const { return icao.empty() && author.empty(); }

    // The profile file. When `this` is the process-wide profile, the caller holds
    // profileMutex() for the whole call (these functions do not take it).
    nlohmann::ordered_json to_json() const;
    // Reads what `j` holds; keeps this profile's own ICAO and author unless
    // `headerOnly`. Stops at the first error (logged) with what it read so far.
    // A check height or requirement group whose own reading failed is kept
    // with what it read; `everyPartRead` tells whether every one was read whole.
    bool from_json(const nlohmann::ordered_json& j, bool headerOnly);
    bool from_json(const nlohmann::ordered_json& j, bool headerOnly, bool& everyPartRead);
    // The full reading of from_json for any thread: the conditions are stored
    // and made ready (ConditionCheck::prepareCondition) instead of evaluated,
    // and the live snapshot is left alone; adopting the profile on the
    // simulator thread does the rest. `stopRequested` is asked before each
    // condition is made ready: true ends the reading at once, with false.
    bool readPrepared(const nlohmann::ordered_json& j, bool& everyPartRead,
                      const std::function<bool()>& stopRequested);
    // What the file holds of the taxi speed, in knots.
    static constexpr int kMinTaxiSpeed = 3;
    static constexpr int kMaxTaxiSpeed = 30;
    // Limits the taxi speed to 3..30 kt and writes the file atomically; false on any failure.
    bool save();
    // The text save() writes, for any thread (the taxi speed limited in the text only).
    std::string fileText() const;
    // The same text appended to `text` a record (check height, requirement,
    // replacement) at a time, asking `stopRequested` before each: false as
    // soon as it holds, with part of the text written.
    bool writeFileText(std::string& text, const std::function<bool()>& stopRequested) const;
    // save() with the text made already, written by the profile writer
    // (gw::profileSaves(); at once while it does not run).
    void saveInBackground(std::string text);
    // Reads the file, as the saves asked so far leave it (a save still on its
    // way is read in its place); a missing, empty or rejected file is
    // replaced by the default profile.
    bool load();
    // Reads the plug-in's default profile into this one; `autosave` writes this aircraft's file.
    void loadDefaultProfile(bool autosave);
    // Chooses the source (the virtual airline's repository when it supplies
    // profiles and is online, else the official one while online) and queues
    // the request for this profile's file; true when a request was queued.
    bool download(bool autosave, bool forceOfficial);
    // The completion of a download: reads the answer into a new profile and
    // takes its rules over only when the document names its aircraft ("acf")
    // and every part of it was read; records the source's downloaded
    // profile, falls back to the official source when the airline has none,
    // and saves when `autosave`. True when the document was taken.
    bool processDownload(std::optional<std::string>& answer, OnlineSource source, bool autosave);
    // The same for an answer the request queue's worker has read already.
    bool processDownload(const ServerAnswer& answer, OnlineSource source, bool autosave);
    // Ends this profile's latest download: taken off the request queue while
    // it waits; handed to the worker already, its preparation stops and its
    // answer is dropped (simulator thread); no download is pending then but
    // one still taken over. A disable ends the profiles' own.
    void endDownload();

    // For a worker that must stop at once when asked, whatever it is at:
    // each asks `stopRequested` before every record (check height,
    // requirement, replacement) and returns false as soon as it holds.
    // Frees the rules a record at a time; true once all are gone, else what
    // is left is still whole.
    bool releaseRules(const std::function<bool()>& stopRequested);
    // Makes this profile a copy of `from` (which lends its lists while its
    // other parts are copied at once), a record at a time; true once done,
    // else the copy is partly made, to be freed with releaseRules().
    bool assignInSteps(AircraftConfig& from, const std::function<bool()>& stopRequested);

    std::string path;
    std::vector<std::pair<std::string, std::string>> replaceDref;
    bool enabled = true;
    CheckHeightsVector checkHeights;
    int taxiSpeed = 30;
    bool autoUpdate = true;
    std::string fileName;
    bool vaUnavailable = false;
    bool officialUnavailable = false;
    bool downloadPending = false;
    shiftVector<RequirementGroup> requirementGroups;
    std::string icao;
    std::string author;
    // Called with the answer and what the worker read from it (prepareDownload).
    // It takes the reading only to take it over: one it drops (the aircraft
    // changed, the answer is refused) stays with the caller, which frees it
    // where it frees the answer (the request queue's worker).
    std::function<bool(const ServerAnswer&, std::optional<PreparedDownload>&)> downloadCallback;

    // Ends a downloaded profile's take-over that is still at work, leaving the
    // rules as they are (at disable, and when another profile replaces these);
    // the download is freed off the simulator thread (ProfileRelease).
    void stopTakeOver() noexcept;
    bool takeOverRunning() const { return takeOver.running != nullptr; }
    // Assigns `other` to this profile, but a take-over at work goes on into it:
    // for the same aircraft's profile read again, which the download still fits.
    void replaceKeepingTakeOver(const AircraftConfig& other);

private:
    // A member that belongs to its object alone: a copy, and the target of a
    // move, start with a fresh one, and an assignment keeps the target's.
    template <typename State>
    struct PerObject : State {
        PerObject() = default;
        PerObject(const PerObject&) noexcept : State() {}
        PerObject(PerObject&&) noexcept : State() {}
        PerObject& operator=(const PerObject&) noexcept { return *this; }
        PerObject& operator=(PerObject&&) noexcept { return *this; }
    };

    // Tells a download's late answer whether the profile that asked still
    // exists: every object has its own token, made when a download first asks
    // for it, and it dies with the object. Nothing here allocates but that
    // first request, so moving a profile (and a report holding one) never throws.
    class AnchorToken {
    public:
        std::weak_ptr<char> watch() {
            if (!token) token = std::make_shared<char>();
            return token;
        }

    private:
        std::shared_ptr<char> token;
    };
    using Anchor = PerObject<AnchorToken>;

    // The latest download request this object filed, while its preparation
    // lives: endDownload() and a newer download end it.
    struct DownloadRequest {
        std::weak_ptr<DownloadReading> reading;
        int id = -1;  // in the request queue
    };
    using LatestDownload = PerObject<DownloadRequest>;

    friend class ProfileTakeOver;

    // A downloaded profile's take-over while it works across frames. A copy,
    // and the target of a move, start without one; an assignment replaces the
    // rules wholesale and so ends the one at work. A destroyed profile frees
    // the one at work at once (the main object's copies at the plug-in's stop).
    class TakeOverSlot {
    public:
        TakeOverSlot() noexcept;
        ~TakeOverSlot();
        TakeOverSlot(const TakeOverSlot&) noexcept;
        TakeOverSlot(TakeOverSlot&&) noexcept;
        TakeOverSlot& operator=(const TakeOverSlot&) noexcept;
        TakeOverSlot& operator=(TakeOverSlot&&) noexcept;
        // Ends the take-over at work (ProfileTakeOver::end): what it downloaded
        // is freed off the simulator thread, and no download is pending.
        void end() noexcept;

        std::unique_ptr<ProfileTakeOver> running;
    };

    // save()'s first steps: false (logged) without an aircraft; limits the taxi speed.
    bool readyToSave();
    // Exchanges what a full profile reading fills, not the aircraft's identity.
    void swapRules(AircraftConfig& other) noexcept;
    // The readers of from_json and readPrepared.
    bool readProfile(const nlohmann::ordered_json& j, bool headerOnly, ConditionReading conditions,
                     bool& everyPartRead);
    // to_json() with the three lists empty.
    nlohmann::ordered_json outline() const;
    // Every condition, in the order the readers meet them.
    std::vector<ConditionCheck*> conditionsInReadingOrder();
    // What the request queue's worker makes of a downloaded answer, into
    // `made` (empty profiles): its document read with readPrepared into the
    // profile that becomes the aircraft's, the copy, and with `withFileText`
    // the file's text, a short step at a time. True once all is made; false
    // unless the document names its aircraft and every part was read, or
    // when `stopRequested` held. What `made` holds then stays there for the
    // caller to free (DownloadReading::release).
    static bool prepareDownload(const ServerAnswer& answer, const std::string& icao, const std::string& author,
                                bool withFileText, const std::function<bool()>& stopRequested,
                                PreparedDownload& made);
    // processDownload with the worker's reading of the answer, moved out of
    // `read` only when its take-over starts; `inFrames` spreads the take-over
    // over frames, else it is done before the return.
    bool completeDownload(const ServerAnswer& answer, std::optional<PreparedDownload>& read, OnlineSource source,
                          bool autosave, bool inFrames);

    Anchor anchor;
    LatestDownload latestDownload;
    // Last: an assignment ends the take-over at work after every other member
    // is assigned, so the flag it clears is not assigned again.
    TakeOverSlot takeOver;
};

bool operator==(const AircraftConfig& a, const AircraftConfig& b);
inline bool operator!=(const AircraftConfig& a, const AircraftConfig& b) { return !(a == b); }

// The plug-in's own folder: the one above the folder holding the plug-in's binary.
std::filesystem::path GetPluginPath();

// Guards the process-wide profile; first in the lock order (before snapshot,
// value-holder, monitor-message and log locks).
std::mutex& profileMutex();
