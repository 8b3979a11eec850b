/*
 * Specializes the version source for the product's own repository as a single instance whose
 * repository name is reread from the endpoint settings on each call. Version and template requests
 * go out only while the general settings' online mode is on. They are queued on the shared HTTP
 * manager, whose callback runs when the answer arrives. Documents read here mark the report server
 * as the official source. A change of online state also starts a profile download when auto-update
 * is set and copies the state into the report server's enabled flag.
 */
#include "online/OnlineInfo.h"

#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "core/Version.h"
#include "online/ManagedSendHTTP.h"
#include "online/OnlineEndpoints.h"
#include "online/ServerAnswer.h"
#include "online/VersionDocument.h"

OnlineInfo* OnlineInfo::Instance() {
    static OnlineInfo instance;
    return &instance;
}

std::string OnlineInfo::github_user() { return onlineEndpoints().officialRepository; }

bool OnlineInfo::isDownloadedProfile(AircraftConfig& profile) {
    // Two empty profiles would compare equal; the empty checks keep "nothing downloaded" from ever
    // matching.
    if (profile.empty() || downloadedAC.empty()) return false;
    return profile == downloadedAC;
}

bool OnlineInfo::from_json(const nlohmann::ordered_json& document) {
    VersionDocument read;
    if (!readDocument(document, read)) return false;
    // Unlike the base reader, which passes UNDEFINED and keeps the recorded source, this one
    // records OFFICIAL.
    apply(read, OFFICIAL);
    return true;
}

bool OnlineInfo::processDownloadedVersionInfo(std::optional<std::string> answer) {
    return processAnswer(ServerAnswer::read(std::move(answer), answerlimits::versionDocument));
}

void OnlineInfo::logUnsupportedVersion(const Report_server& server) const {
    Log(ERROR, "This Glideward version is not supported.\nCurrent version: %s\nMinimum: %s\nMaximum:%s",
        plugin_version.to_string().c_str(), server.min.to_string().c_str(), server.max.to_string().c_str());
}

void OnlineInfo::isOnlineEvent(bool on) {
    // exchange stores the new state and returns the old one in one atomic step, so repeating the
    // current state returns before any download or locking.
    if (on == online.exchange(on)) return;
    AircraftConfig* profile = AircraftConfig::Instance();
    if (on && profile->autoUpdate) profile->download(true, false);
    std::lock_guard<std::mutex> lock(reportServerLock);
    report_server.enabled = on;
}

bool OnlineInfo::downloadVersionInfo() {
    if (!GeneralConfig::Instance()->get_onlineMode()) return false;
    return OnlineInfoBase::downloadVersionInfo();
}

void OnlineInfo::downloadTemplates() {
    // Off line, nothing goes to the product's repository.
    if (!GeneralConfig::Instance()->get_onlineMode()) {
        Log(DEBUG, "Online mode disabled. No template download.");
        return;
    }
    const OnlineEndpoints endpoints = onlineEndpoints();
    HTTPSendStruct request;
    request.host = endpoints.rawFileHost;
    request.port = endpoints.rawFilePort;
    request.verb = GET;
    // With repository "owner/name" the target is "/owner/name/main/requirement_templates.json".
    request.target = "/" + endpoints.officialRepository + "/main/" + "requirement_templates.json";
    request.callback = [this](ServerAnswer& answer) { processDownloadedTemplates(answer.text); };
    ManagedSendHTTP::Instance()->send(std::move(request));
}

bool OnlineInfo::processDownloadedTemplates(std::optional<std::string> answer) {
    if (!answer) Log(ERROR, "Template return empty.");
    return answer.has_value();
}
