// Version information of one online source (the product's repository or the
// virtual airline's): whether it may be used, its report server, the newest
// plug-in version it publishes and the last aircraft profile downloaded from
// it. Written on the simulator thread only; the analysis thread reads the
// online flag and a copy of the report server.
#pragma once
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "online/ReportServer.h"
#include "online/semver.h"
#include "rules/AircraftConfig.h"

class ServerAnswer;
struct VersionDocument;

// No profile has been downloaded from the source.
class NoAcException : public std::exception {
public:
    const char* what() const noexcept override { return "No aircraft config available"; }
};

class OnlineInfoBase {
public:
    OnlineInfoBase() = default;
    OnlineInfoBase(const OnlineInfoBase& other);
    OnlineInfoBase& operator=(const OnlineInfoBase& other);

    // owner/repository of the source; empty when none is set.
    virtual std::string github_user() = 0;
    // Whether the profile is the one downloaded from this source.
    virtual bool isDownloadedProfile(AircraftConfig& profile) = 0;
    // Reads a version document whole and applies it only when all of it is
    // valid; false (logged) otherwise, with nothing changed.
    virtual bool from_json(const nlohmann::ordered_json& document);
    // The answer to the version request: online when the document is valid
    // and supports this plug-in version, offline otherwise.
    virtual bool processDownloadedVersionInfo(std::optional<std::string> answer) = 0;
    // Applies a new online state.
    virtual void isOnlineEvent(bool on) = 0;

    // Queues the request for the source's version document; false when no
    // repository is set.
    bool downloadVersionInfo();
    // Parses the text (within a version document's limits) and reads it with from_json.
    bool from_string(const std::string& text);

    // Absent before a document was read; else whether it names a newer version.
    std::optional<bool> updateAvailable() const;
    bool isOnline() const { return online; }
    // A copy taken under the object's lock: safe from the analysis thread.
    Report_server getReportServer() const;
    AircraftConfig getDownloadedAC() const;  // throws NoAcException when none
    void setDownloadedAC(AircraftConfig profile);
    // Records `profile` and gives back the one it replaces, for its owner to free.
    AircraftConfig replaceDownloadedAC(AircraftConfig profile);

    std::optional<semver::version> version;
    std::string update_link;

protected:
    // Reads the common keys; logs and gives false for a document of the wrong shape.
    bool readDocument(const nlohmann::ordered_json& document, VersionDocument& read);
    // Takes over a document that was read whole.
    void apply(const VersionDocument& read, OnlineSource source);
    // The answer to the version request, read within a version document's
    // limits: online when it is a valid document that supports this plug-in
    // version, offline otherwise.
    bool processAnswer(const ServerAnswer& answer);
    // Reads the answer's document with from_json; logs why when it has none.
    bool readAnswer(const ServerAnswer& answer);
    // The source's own message for a plug-in version outside the supported range.
    virtual void logUnsupportedVersion(const Report_server& server) const = 0;
    // The request's callback: drops an answer for a repository that is no
    // longer this source's.
    void deliverVersionInfo(const std::string& repository, const ServerAnswer& answer);

    AircraftConfig downloadedAC;
    mutable std::mutex reportServerLock;  // guards report_server
    Report_server report_server;
    std::atomic<bool> online{false};
};
