#include "online/OnlineInfo.h"

#include "core/GeneralConfig.h"

const char* officialRepository() { return "kelvo/glideward"; }

OnlineInfo* OnlineInfo::Instance() {
    static OnlineInfo instance;
    return &instance;
}

std::string OnlineInfo::github_user() { return officialRepository(); }

bool OnlineInfo::isDownloadedProfile(AircraftConfig& profile) {
    if (profile.empty() || downloadedAC.empty()) return false;
    return profile == downloadedAC;
}

bool OnlineInfo::processDownloadedVersionInfo(std::optional<std::string> answer) {
    return processAnswer(answer);
}

void OnlineInfo::isOnlineEvent(bool on) {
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
