// Downloading the aircraft's profile from the virtual airline's or the
// official repository, and taking over what arrives.
#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "online/ManagedSendHTTP.h"
#include "online/OnlineEndpoints.h"
#include "online/OnlineInfo.h"
#include "online/ServerAnswer.h"
#include "online/VAInfo.h"
#include "rules/AircraftConfig.h"
#include "rules/ProfileTakeOver.h"

namespace {
// A profile names the aircraft it is for; an error page or an empty object
// does not, and would otherwise be taken as a profile without any rules.
bool namesAnAircraft(const nlohmann::ordered_json& document) {
    if (!document.is_object()) return false;
    const auto acf = document.find("acf");
    return acf != document.end() && acf->is_object();
}

}  // namespace

// What the request queue's worker makes of a download's answer, shared by the
// request's preparation, its release and its callback.
struct DownloadReading {
    // What the preparation makes: the profile read, its copy, its file's
    // text. What one cut short made (thousands of compiled conditions at the
    // answer's limits) stays here until the next preparation or the
    // request's release frees it.
    std::optional<PreparedDownload> made;
    // Whether `made` is whole, to be taken over.
    bool whole = false;
    // Set on the simulator thread when a newer download of the same profile,
    // or a disable, ends this one: its preparation stops, its answer is dropped.
    std::atomic<bool> withdrawn{false};

    // Frees what the preparations made, a record at a time, so that a stop
    // of the queue never waits for it; false once `stopRequested` holds,
    // what is left still whole.
    bool release(const std::function<bool()>& stopRequested) {
        whole = false;
        if (!made) return true;
        if (!made->profile.releaseRules(stopRequested) || !made->copy.releaseRules(stopRequested)) return false;
        made.reset();
        return true;
    }
};

bool AircraftConfig::download(bool autosave, bool forceOfficial) {
    VAInfo* airline = VAInfo::Instance();
    OnlineInfo* official = OnlineInfo::Instance();
    OnlineSource source;
    std::string repository;
    if (airline->use_custom && airline->isOnline() && !forceOfficial) {
        source = VIRTUALAIRLINE;
        Log(DEBUG, "Downloading aircraft profile using VA Setting");
        repository = airline->github_user();
    } else {
        // With online mode off nothing goes to the product's repository.
        if (!official->isOnline() || !GeneralConfig::Instance()->get_onlineMode()) {
            Log(DEBUG, "AircraftConfig::download: No download");
            return false;
        }
        source = OFFICIAL;
        Log(DEBUG, "Downloading aircraft profile using Default Setting");
        repository = official->github_user();
    }
    if (fileName.empty()) {
        Log(DEBUG, "Aircraft fileName empty. No download.");
        return false;
    }
    if (empty()) {
        Log(DEBUG, "No ICAO/Author set. No download.");
        return false;
    }

    // At most one download of a profile is queued: this one replaces the last.
    endDownload();

    // The answer may come after this object is gone or holds another
    // aircraft (an aircraft change, the main object destroyed at disable):
    // then it is dropped.
    const std::weak_ptr<char> alive = anchor.watch();
    downloadCallback = [this, alive, icao = icao, author = author, source,
                        autosave](const ServerAnswer& answer, std::optional<PreparedDownload>& read) {
        const std::string aircraft = icao + "_by_" + author;
        if (alive.expired()) {
            Log(DEBUG, "Profile download for %s dropped: the profile that asked is gone",
                aircraft.c_str());
            return false;
        }
        if (this->icao != icao || this->author != author) {
            Log(DEBUG, "Profile download for %s dropped: the aircraft changed", aircraft.c_str());
            return false;
        }
        return completeDownload(answer, read, source, autosave, true);
    };

    const OnlineEndpoints endpoints = onlineEndpoints();
    HTTPSendStruct request;
    request.host = endpoints.rawFileHost;
    request.port = endpoints.rawFilePort;
    request.verb = GET;
    request.target = "/" + repository + "/main/" + "aircraftConfigs/" + fileName;
    request.answerLimits = answerlimits::aircraftProfile;
    // The worker reads the document, compiles its conditions and makes the
    // source's copy; the simulator thread only takes the result over.
    auto reading = std::make_shared<DownloadReading>();
    request.prepare = [reading, alive, icao = icao, author = author, autosave](const ServerAnswer& answer,
                                                                                const HTTPCancel& cancel) {
        // A stop of the queue ends the preparation between two of its short
        // steps (a condition compiled, a record freed, copied or written),
        // for the stop waits for it: the request is sent again after the
        // next start, and that preparation first frees what this one left.
        // Nobody wants one withdrawn, or whose profile is gone.
        const auto stopRequested = [&] { return cancel.cancelled() || reading->withdrawn || alive.expired(); };
        if (!reading->release(stopRequested) || stopRequested()) return;
        reading->made.emplace();
        reading->whole = prepareDownload(answer, icao, author, autosave, stopRequested, *reading->made);
    };
    // What the completion does not take over is freed before the request goes.
    request.release = [reading](const HTTPCancel& cancel) {
        return reading->release([&cancel] { return cancel.cancelled(); });
    };
    request.callback = [completion = downloadCallback, reading, aircraft = icao + "_by_" + author](ServerAnswer& answer) {
        if (reading->withdrawn) {
            Log(DEBUG, "Profile download for %s dropped: a newer download replaced it", aircraft.c_str());
            return;
        }
        std::optional<PreparedDownload> none;
        completion(answer, reading->whole ? reading->made : none);
    };
    latestDownload.reading = reading;
    latestDownload.id = ManagedSendHTTP::Instance()->file(std::move(request));
    downloadPending = true;
    return true;
}

void AircraftConfig::endDownload() {
    const std::shared_ptr<DownloadReading> reading = latestDownload.reading.lock();
    const int id = latestDownload.id;
    latestDownload.reading.reset();
    if (!reading) return;
    // One handed to the worker already stops its preparation, and is
    // dropped when it is delivered.
    reading->withdrawn = true;
    ManagedSendHTTP::Instance()->withdraw(id);
    // None is queued now; one delivered may still be taken over.
    downloadPending = takeOverRunning();
}

void AircraftConfig::swapRules(AircraftConfig& other) noexcept {
    std::swap(enabled, other.enabled);
    std::swap(taxiSpeed, other.taxiSpeed);
    std::swap(autoUpdate, other.autoUpdate);
    replaceDref.swap(other.replaceDref);
    checkHeights.swap(other.checkHeights);
    requirementGroups.swap(other.requirementGroups);
}

void AircraftConfig::stopTakeOver() noexcept { takeOver.end(); }

void AircraftConfig::replaceKeepingTakeOver(const AircraftConfig& other) {
    std::unique_ptr<ProfileTakeOver> running = std::move(takeOver.running);
    *this = other;
    takeOver.running = std::move(running);
    if (takeOver.running) downloadPending = true;
}

AircraftConfig::TakeOverSlot::TakeOverSlot() noexcept = default;
AircraftConfig::TakeOverSlot::~TakeOverSlot() = default;
AircraftConfig::TakeOverSlot::TakeOverSlot(const TakeOverSlot&) noexcept {}
AircraftConfig::TakeOverSlot::TakeOverSlot(TakeOverSlot&&) noexcept {}

AircraftConfig::TakeOverSlot& AircraftConfig::TakeOverSlot::operator=(const TakeOverSlot&) noexcept {
    end();
    return *this;
}

AircraftConfig::TakeOverSlot& AircraftConfig::TakeOverSlot::operator=(TakeOverSlot&&) noexcept {
    end();
    return *this;
}

void AircraftConfig::TakeOverSlot::end() noexcept {
    if (!running) return;
    running->end();
    running.reset();
}

bool AircraftConfig::prepareDownload(const ServerAnswer& answer, const std::string& icao, const std::string& author,
                                     bool withFileText, const std::function<bool()>& stopRequested,
                                     PreparedDownload& made) {
    const nlohmann::ordered_json* document = answer.document();
    if (!document || !namesAnAircraft(*document)) return false;
    // A profile of this aircraft: a document that any part of does not fit
    // leaves the profile that asked, and its file, as they were.
    AircraftConfig& read = made.profile;
    read.icao = icao;
    read.author = author;
    bool everyPartRead = false;
    if (!read.readPrepared(*document, everyPartRead, stopRequested) || !everyPartRead) return false;
    if (!made.copy.assignInSteps(read, stopRequested)) return false;
    return !withFileText || read.writeFileText(made.fileText, stopRequested);
}

bool AircraftConfig::processDownload(std::optional<std::string>& answer, OnlineSource source,
                                     bool autosave) {
    return processDownload(ServerAnswer::read(answer, answerlimits::aircraftProfile), source, autosave);
}

bool AircraftConfig::processDownload(const ServerAnswer& answer, OnlineSource source, bool autosave) {
    std::optional<PreparedDownload> read(std::in_place);
    // The file's text is made where the profile is saved.
    if (source == UNDEFINED || !prepareDownload(answer, icao, author, false, [] { return false; }, *read)) read.reset();
    return completeDownload(answer, read, source, autosave, false);
}

bool AircraftConfig::completeDownload(const ServerAnswer& answer, std::optional<PreparedDownload>& read,
                                      OnlineSource source, bool autosave, bool inFrames) {
    if (source == UNDEFINED) {
        Log(ERROR, "Undefined download source. Aborting");
        return false;
    }
    downloadPending = false;
    if (!answer.text) {
        if (source == OFFICIAL) {
            officialUnavailable = true;
        } else if (source == VIRTUALAIRLINE) {
            vaUnavailable = true;
            if (autosave && VAInfo::Instance()->revert_to_default) {
                Log(DEBUG, "VA profile not available. Auto-download from official source");
                download(true, true);
            }
        }
        return false;
    }
    const nlohmann::ordered_json* document = answer.document();
    if (!document) {
        Log(ERROR, "Could not process aircraft config download: %s", answer.unreadable.c_str());
        return false;
    }
    try {
        if (!namesAnAircraft(*document)) {
            Log(ERROR, "Could not process aircraft config download: %s",
                "the document is no aircraft profile: it has no \"acf\" object");
        }
        if (!read) {
            Log(DEBUG, "processDownload: autosave=%d,done=%d,source=%s", autosave ? 1 : 0, 0,
                downloadSourceName(source));
            return false;
        }
        // A newer download replaces one still taken over.
        stopTakeOver();
        takeOver.running = std::make_unique<ProfileTakeOver>(*this, std::move(*read), source, autosave, inFrames);
        downloadPending = true;
        // A real profile is taken over in the frame that delivers it; a
        // large one goes on in the frames that follow.
        if (takeOver.running->work()) {
            stopTakeOver();
        } else {
            takeOver.running->continueInLaterFrames();
        }
        return true;
    } catch (const std::exception& e) {
        stopTakeOver();
        Log(ERROR, "Could not process aircraft config download: %s", e.what());
    }
    return false;
}
