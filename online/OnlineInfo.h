// Version information of the product's own repository; its report server
// receives the anonymous usage data.
#pragma once
#include <vector>

#include "online/OnlineInfoBase.h"
#include "rules/RequirementGroup.h"

class OnlineInfo : public OnlineInfoBase {
public:
    static OnlineInfo* Instance();

    std::string github_user() override;
    bool isDownloadedProfile(AircraftConfig& profile) override;
    bool from_json(const nlohmann::ordered_json& document) override;
    bool processDownloadedVersionInfo(std::optional<std::string> answer) override;
    void logUnsupportedVersion(const Report_server& server) const override;
    // Also switches the product's report server on or off with the state.
    void isOnlineEvent(bool on) override;

    // Queues the request only while the general settings' online mode is on.
    bool downloadVersionInfo();
    // Queues the request for the requirement-templates document (online mode only).
    void downloadTemplates();
    // Whether an answer came; the document itself is not read.
    bool processDownloadedTemplates(std::optional<std::string> answer);

    // Offered by the profile editor; nothing fills it.
    std::vector<RequirementGroup> templates;
};
