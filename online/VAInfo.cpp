#include "online/VAInfo.h"

#include "core/GeneralConfig.h"
#include "online/OnlineInfo.h"

VAInfo* VAInfo::Instance() {
    static VAInfo instance;
    return &instance;
}

std::string VAInfo::github_user() { return GeneralConfig::Instance()->get_va_github(); }

bool VAInfo::isDownloadedProfile(AircraftConfig& profile) {
    if (github_user().empty()) return false;
    if (!use_custom) return OnlineInfo::Instance()->isDownloadedProfile(profile);
    if (downloadedAC.empty())
        return revert_to_default && OnlineInfo::Instance()->isDownloadedProfile(profile);
    return profile == downloadedAC && !profile.empty();
}

bool VAInfo::processDownloadedVersionInfo(std::optional<std::string> answer) {
    return processAnswer(answer);
}

void VAInfo::isOnlineEvent(bool on) {
    if (on == online.exchange(on)) return;
    AircraftConfig* profile = AircraftConfig::Instance();
    if (on && profile->autoUpdate) profile->download(true, false);
}
