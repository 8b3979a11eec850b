// Downloading the aircraft's profile from the virtual airline's or the
// official repository, and taking over what arrives.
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

// What the request queue's worker makes of a download's answer, shared by the
// request's preparation and its callback.
struct DownloadReading {
    // The profile being read. One a stop of the queue cut short (thousands
    // of compiled conditions at the answer's limits) stays here until the
    // next preparation or the request's end.
    AircraftConfig read;
    // The download to take over, once a preparation has made it.
    std::optional<PreparedDownload> prepared;
};
}  // namespace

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

    // The answer may come after this object is gone or holds another
    // aircraft (an aircraft change, the main object destroyed at disable):
    // then it is dropped.
    downloadCallback = [this, alive = anchor.watch(), icao = icao, author = author, source,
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
    request.prepare = [reading, icao = icao, author = author, autosave](const ServerAnswer& answer,
                                                                         const HTTPCancel& cancel) {
        // A stop of the queue ends the preparation between two of its steps
        // (each condition, the copy, the file's text) and frees nothing, for
        // the stop waits for it: the request is sent again after the next
        // start, and that preparation frees what this one left.
        const auto stopRequested = [&cancel] { return cancel.cancelled(); };
        if (stopRequested()) return;
        *reading = DownloadReading();
        reading->prepared = readDownload(answer, icao, author, stopRequested, reading->read);
        if (reading->prepared && autosave && !stopRequested())
            reading->prepared->fileText = reading->prepared->profile.fileText();
    };
    // What the completion does not take over is freed with the request.
    request.callback = [completion = downloadCallback, reading](ServerAnswer& answer) {
        completion(answer, reading->prepared);
    };
    ManagedSendHTTP::Instance()->send(std::move(request));
    downloadPending = true;
    return true;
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

std::optional<PreparedDownload> AircraftConfig::readDownload(const ServerAnswer& answer, const std::string& icao,
                                                             const std::string& author,
                                                             const std::function<bool()>& stopRequested,
                                                             AircraftConfig& read) {
    const nlohmann::ordered_json* document = answer.document();
    if (!document || !namesAnAircraft(*document)) return std::nullopt;
    // A profile of this aircraft: a document that any part of does not fit
    // leaves the profile that asked, and its file, as they were.
    read.icao = icao;
    read.author = author;
    bool everyPartRead = false;
    if (!read.readPrepared(*document, everyPartRead, stopRequested) || !everyPartRead) return std::nullopt;
    if (stopRequested()) return std::nullopt;
    AircraftConfig copy = read;
    return PreparedDownload{std::move(read), std::move(copy), std::string()};
}

bool AircraftConfig::processDownload(std::optional<std::string>& answer, OnlineSource source,
                                     bool autosave) {
    return processDownload(ServerAnswer::read(answer, answerlimits::aircraftProfile), source, autosave);
}

bool AircraftConfig::processDownload(const ServerAnswer& answer, OnlineSource source, bool autosave) {
    AircraftConfig downloaded;
    std::optional<PreparedDownload> read;
    if (source != UNDEFINED) read = readDownload(answer, icao, author, [] { return false; }, downloaded);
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
