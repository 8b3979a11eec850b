// Version information of the product's own repository.
#pragma once
#include <vector>

#include "online/OnlineInfoBase.h"
#include "rules/RequirementGroup.h"

class OnlineInfo : public OnlineInfoBase {
public:
    static OnlineInfo* Instance();

    std::string github_user() override;
    bool isDownloadedProfile(AircraftConfig& profile) override;
    bool processDownloadedVersionInfo(std::optional<std::string> answer) override;
    void isOnlineEvent(bool on) override;

    // Queues the request only while the general settings' online mode is on.
    bool downloadVersionInfo();

    std::vector<RequirementGroup> templates;
};

// The product's repository, owner/name.
const char* officialRepository();
