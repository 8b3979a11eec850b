// Version information of one online source (the product's repository or the
// virtual airline's): whether it may be used, its report server and the
// newest plug-in version it publishes. It requests the version document and
// does not read the answer.
#pragma once
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "online/ReportServer.h"
#include "online/semver.h"
#include "rules/AircraftConfig.h"

class OnlineInfoBase {
public:
    OnlineInfoBase() = default;
    OnlineInfoBase(const OnlineInfoBase& other);
    OnlineInfoBase& operator=(const OnlineInfoBase& other);

    // owner/repository of the source; empty when none is set.
    virtual std::string github_user() = 0;
    virtual bool isDownloadedProfile(AircraftConfig& profile) = 0;
    virtual bool from_json(const nlohmann::ordered_json& document);
    virtual bool processDownloadedVersionInfo(std::optional<std::string> answer) = 0;
    virtual void isOnlineEvent(bool on) = 0;

    // Queues the request for the source's version document; false when no
    // repository is set.
    bool downloadVersionInfo();
    bool isOnline() const { return online; }
    Report_server getReportServer() const;

    std::optional<semver::version> version;
    std::string update_link;
    AircraftConfig downloadedAC;

protected:
    // Shared by both sources: what happens to an answer before it is read.
    bool processAnswer(const std::optional<std::string>& answer);

    mutable std::mutex reportServerLock;
    Report_server report_server;
    std::atomic<bool> online{false};
};

// The raw-file host that serves the repositories' files.
const char* rawFileHost();
