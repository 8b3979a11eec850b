// Version information of the virtual airline's repository, named in the
// general settings; it may also supply the airline's aircraft profiles.
#pragma once
#include "online/OnlineInfoBase.h"

class VAInfo : public OnlineInfoBase {
public:
    static VAInfo* Instance();

    std::string github_user() override;
    bool isDownloadedProfile(AircraftConfig& profile) override;
    bool from_json(const nlohmann::ordered_json& document) override;
    bool processDownloadedVersionInfo(std::optional<std::string> answer) override;
    void logUnsupportedVersion(const Report_server& server) const override;
    void isOnlineEvent(bool on) override;

    // Aircraft profiles come from the airline's repository.
    bool use_custom = false;
    // The official profile is fetched when the airline's repository has none.
    bool revert_to_default = true;
};
