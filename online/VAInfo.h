// Version information of the virtual airline's repository, named in the
// general settings.
#pragma once
#include "online/OnlineInfoBase.h"

class VAInfo : public OnlineInfoBase {
public:
    static VAInfo* Instance();

    std::string github_user() override;
    bool isDownloadedProfile(AircraftConfig& profile) override;
    bool processDownloadedVersionInfo(std::optional<std::string> answer) override;
    void isOnlineEvent(bool on) override;

    bool use_custom = false;
    bool revert_to_default = true;
};
