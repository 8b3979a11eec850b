/*
 * Keeps one shared VAInfo for the airline repository named in the general settings. Its version
 * document is read within the version limits and applied as the airline's source. Its
 * aircraft-profile flags decide whose profile counts as downloaded.
 */
#include "online/VAInfo.h"

#include <nlohmann/json.hpp>

#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "core/Version.h"
#include "online/OnlineInfo.h"
#include "online/ServerAnswer.h"
#include "online/VersionDocument.h"

VAInfo* VAInfo::Instance() {
    static VAInfo instance;
    return &instance;
}

std::string VAInfo::github_user() { return GeneralConfig::Instance()->get_va_github(); }

bool VAInfo::isDownloadedProfile(AircraftConfig& profile) {
    // With no airline repository set, no profile counts as the airline's download.
    if (github_user().empty()) return false;
    if (!use_custom) return OnlineInfo::Instance()->isDownloadedProfile(profile);
    try {
        const AircraftConfig downloaded = getDownloadedAC();
        return profile == downloaded && !profile.empty();
    } catch (const NoAcException&) {
        // The airline has no profile, so the official one counts only when revert_to_default
        // allows the fallback.
        return revert_to_default && OnlineInfo::Instance()->isDownloadedProfile(profile);
    }
}

bool VAInfo::from_json(const nlohmann::ordered_json& document) {
    VersionDocument read;
    // Both parts are read before apply runs and before the flags are set. A document that fails
    // either part changes neither.
    if (!readDocument(document, read)) return false;
    AircraftProfileSource profiles;
    try {
        profiles = readAircraftProfileSource(document);
    } catch (const std::exception& e) {
        Log(ERROR, "Could not parse VAInfo: %s", e.what());
        return false;
    }
    apply(read, VIRTUALAIRLINE);
    use_custom = profiles.use_custom;
    revert_to_default = profiles.revert_to_default;
    return true;
}

bool VAInfo::processDownloadedVersionInfo(std::optional<std::string> answer) {
    return processAnswer(ServerAnswer::read(std::move(answer), answerlimits::versionDocument));
}

void VAInfo::logUnsupportedVersion(const Report_server& server) const {
    Log(ERROR,
        "[VA] This Glideward version is not supported by your VA.\nCurrent version: "
        "%s\nMinimum: %s\nMaximum:%s",
        plugin_version.to_string().c_str(), server.min.to_string().c_str(), server.max.to_string().c_str());
}

void VAInfo::isOnlineEvent(bool on) {
    // exchange stores the new value and returns the old one, so only a change acts. Only going
    // online with auto-update downloads the profile.
    if (on == online.exchange(on)) return;
    AircraftConfig* profile = AircraftConfig::Instance();
    if (on && profile->autoUpdate) profile->download(true, false);
}
