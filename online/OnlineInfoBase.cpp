#include "online/OnlineInfoBase.h"

#include "core/Log.h"
#include "online/ManagedSendHTTP.h"

const char* rawFileHost() { return "raw.githubusercontent.com"; }

OnlineInfoBase::OnlineInfoBase(const OnlineInfoBase& other)
    : version(other.version),
      update_link(other.update_link),
      downloadedAC(other.downloadedAC),
      report_server(other.getReportServer()),
      online(other.online.load()) {}

OnlineInfoBase& OnlineInfoBase::operator=(const OnlineInfoBase& other) {
    if (this == &other) return *this;
    version = other.version;
    update_link = other.update_link;
    downloadedAC = other.downloadedAC;
    const Report_server server = other.getReportServer();
    {
        std::lock_guard<std::mutex> lock(reportServerLock);
        report_server = server;
    }
    online = other.online.load();
    return *this;
}

Report_server OnlineInfoBase::getReportServer() const {
    std::lock_guard<std::mutex> lock(reportServerLock);
    return report_server;
}

bool OnlineInfoBase::from_json(const nlohmann::ordered_json&) {
    // Version documents are read with the online services.
    return false;
}

bool OnlineInfoBase::downloadVersionInfo() {
    const std::string repository = github_user();
    if (repository.empty()) {
        Log(DEBUG, "No Github user/repo defined");
        return false;
    }
    HTTPSendStruct request;
    request.host = rawFileHost();
    request.port = "443";
    request.verb = GET;
    request.target = "/" + repository + "/main/" + "plugin_version.json";
    request.callback = [this](std::optional<std::string>& answer) {
        processDownloadedVersionInfo(answer);
    };
    ManagedSendHTTP::Instance()->send(std::move(request));
    return true;
}

bool OnlineInfoBase::processAnswer(const std::optional<std::string>& answer) {
    if (!answer) {
        Log(ERROR, "HTTP: No return content");
        isOnlineEvent(false);
        return false;
    }
    // The document is not read: an answer changes nothing.
    return false;
}
