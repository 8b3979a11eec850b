/*
 * Holds one online source's version state and drives its version check. downloadVersionInfo queues
 * a request for the source's version document, deliverVersionInfo drops answers for a repository
 * no longer in use, and processAnswer reads the rest through readAnswer and the virtual from_json
 * before setting the online state from the supported range. readDocument checks a whole document
 * before apply changes any field. report_server is read and written only under reportServerLock,
 * and copies take it through getReportServer; the online flag is atomic.
 */
#include "online/OnlineInfoBase.h"

#include <nlohmann/json.hpp>

#include "core/JsonReader.h"
#include "core/Log.h"
#include "core/Version.h"
#include "online/ManagedSendHTTP.h"
#include "online/OnlineEndpoints.h"
#include "online/ServerAnswer.h"
#include "online/VersionDocument.h"

using nlohmann::ordered_json;

namespace {
// The reader's signature as its log lines name it.
constexpr const char* kFromJsonSignature = "virtual bool OnlineInfoBase::from_json(const ordered_json&)";
}  // namespace

// The mutex and the atomic cannot be copied, so each member is copied by hand, and the report
// server is read under the other object's lock.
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
    // The copy is taken under the other object's lock before this object's lock is taken, so the
    // two locks are never held at once.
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

std::optional<bool> OnlineInfoBase::updateAvailable() const {
    if (!version) return std::nullopt;
    // A document version of 1.3.0 against a plug-in at 1.2.0 gives true; equal versions give
    // false.
    return *version > plugin_version;
}

AircraftConfig OnlineInfoBase::getDownloadedAC() const {
    // An empty profile counts as none downloaded.
    if (downloadedAC.empty()) throw NoAcException();
    return downloadedAC;
}

void OnlineInfoBase::setDownloadedAC(AircraftConfig profile) { downloadedAC = std::move(profile); }

AircraftConfig OnlineInfoBase::replaceDownloadedAC(AircraftConfig profile) {
    // After the swap the parameter holds the old profile, which is returned for the caller to own.
    std::swap(downloadedAC, profile);
    return profile;
}

bool OnlineInfoBase::readDocument(const ordered_json& document, VersionDocument& read) {
    return gw::readJsonLogged(kFromJsonSignature, [&] { read = readVersionDocument(document); });
}

void OnlineInfoBase::apply(const VersionDocument& read, OnlineSource source) {
    version = read.version;
    update_link = read.update_link;
    // version and update_link are written outside the lock; only report_server is guarded.
    std::lock_guard<std::mutex> lock(reportServerLock);
    report_server.enabled = read.reportServerEnabled;
    report_server.host = read.reportServerHost;
    report_server.target = read.reportServerTarget;
    report_server.min = read.minVersion;
    report_server.max = read.maxVersion;
    // UNDEFINED keeps the source already recorded, so a generic read never erases an official or
    // virtual-airline mark.
    if (source != UNDEFINED) report_server.source = source;
}

bool OnlineInfoBase::from_json(const ordered_json& document) {
    VersionDocument read;
    if (!readDocument(document, read)) return false;
    apply(read, UNDEFINED);
    return true;
}

bool OnlineInfoBase::from_string(const std::string& text) {
    // Through readAnswer the virtual from_json runs, so a derived reader and its source mark
    // apply.
    return readAnswer(ServerAnswer::read(text, answerlimits::versionDocument));
}

bool OnlineInfoBase::readAnswer(const ServerAnswer& answer) {
    const ordered_json* document = answer.document();
    // With no parsed document, the answer's unreadable text is logged.
    if (!document) {
        Log(ERROR, "Could not parse received string: %s", answer.unreadable.c_str());
        return false;
    }
    return from_json(*document);
}

bool OnlineInfoBase::downloadVersionInfo() {
    const std::string repository = github_user();
    if (repository.empty()) {
        Log(DEBUG, "No Github user/repo defined");
        return false;
    }
    const OnlineEndpoints endpoints = onlineEndpoints();
    HTTPSendStruct request;
    request.host = endpoints.rawFileHost;
    request.port = endpoints.rawFilePort;
    request.verb = GET;
    // A repository "owner/name" gives "/owner/name/main/plugin_version.json".
    request.target = "/" + repository + "/main/" + "plugin_version.json";
    request.answerLimits = answerlimits::versionDocument;
    // The repository is captured by value so the answer can be checked against the repository in
    // use when it arrives.
    request.callback = [this, repository](ServerAnswer& answer) { deliverVersionInfo(repository, answer); };
    ManagedSendHTTP::Instance()->send(std::move(request));
    return true;
}

void OnlineInfoBase::deliverVersionInfo(const std::string& repository, const ServerAnswer& answer) {
    // github_user is asked again: when it has changed since the request, the old answer is dropped
    // and the online state is left as it is.
    if (github_user() != repository) {
        Log(DEBUG, "Version information of %s dropped: the repository is no longer in use",
            repository.c_str());
        return;
    }
    processAnswer(answer);
}

bool OnlineInfoBase::processAnswer(const ServerAnswer& answer) {
    // Every failing path goes offline through the virtual isOnlineEvent, so a derived class reacts
    // to it as well.
    if (!answer.text) {
        Log(ERROR, "HTTP: No return content");
        isOnlineEvent(false);
        return false;
    }
    if (!readAnswer(answer)) {
        isOnlineEvent(false);
        return false;
    }
    const Report_server server = getReportServer();
    // The range is inclusive: with min and max both 1.2.0, only 1.2.0 goes online, and 1.2.1 goes
    // offline and is logged.
    if (server.min <= plugin_version && plugin_version <= server.max) {
        isOnlineEvent(true);
        return true;
    }
    isOnlineEvent(false);
    logUnsupportedVersion(server);
    return false;
}
