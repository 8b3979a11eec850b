// The pilot's general settings and the persistent user ID, kept in
// "./Output/preferences/Glideward/general.cfg". Loading applies the online mode
// and the virtual airline's repository through their setters, which start the
// version downloads.
#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/uuid/uuid.hpp>
#include <nlohmann/json_fwd.hpp>

#include "ui/WndTypes.h"

class GeneralConfig {
public:
    static GeneralConfig* Instance();

    // A new path is a new file: what the last load found out about the old one
    // no longer applies.
    void init(std::string filePath) {
        path = std::move(filePath);
        file.forget();
    }
    // Reads the file and applies it; false after a read or processing failure.
    bool load();
    // Clamps the two ranged settings and writes the file atomically; false when
    // nothing was written.
    bool save();

    bool get_onlineMode() const { return onlineMode; }
    void set_onlineMode(bool on);
    std::string get_va_github() const { return va_github; }
    void set_va_github(std::string repository);

    // Any thread: a report's JSON takes the ID on the analysis thread.
    boost::uuids::uuid getUserID() const { return userID.get(); }
    std::string getUserIDString() const;
    // The user ID as log lines show it: its first 8 characters and an ellipsis,
    // since the whole ID identifies the pilot's reports.
    std::string getUserIDLogString() const;
    // Keeps a valid UUID text (versions 1 to 5); anything else gets a new
    // random ID, the welcome window and a save.
    void setUserID(std::string text);

    // Whether the settings the settings window edits are equal.
    bool compare(const GeneralConfig& other) const;

    // The document last read by load or built by save; null before either.
    const nlohmann::ordered_json& getDocument() const;

    std::string path;
    bool devMode = false;
    bool reportAutoSave = true;
    bool showSplashScreen = true;
    bool shortReportEnabled = true;
    bool rwyDimensionsInFt = false;
    int reportHideTime = -1;
    int reportShowMode = 1;
    bool anonymousUsageData = true;
    bool loadOldReports = true;
    std::optional<WndRect> shortReportPos;
    std::optional<WndRect> detailedReportPos;
    bool approachMonitorEnabled = true;
    std::optional<WndRect> approachMonitorPos;
    bool touchdownIndicatorEnabled = false;
    std::optional<WndRect> touchdownIndicatorPos;

private:
    friend struct SettingsFile;

    // Held as an immutable shared value so that copies stay cheap; load and
    // save replace it whole.
    std::shared_ptr<const nlohmann::ordered_json> document;
    std::string va_github;
    bool onlineMode = false;

    // The user ID, read from any thread while the simulator thread may set it
    // (a settings load, "Apply + Save").
    class SharedUserID {
    public:
        SharedUserID() = default;
        SharedUserID(const SharedUserID& other) : id(other.get()) {}
        SharedUserID& operator=(const SharedUserID& other) {
            set(other.get());
            return *this;
        }
        boost::uuids::uuid get() const {
            std::lock_guard<std::mutex> guard(lock);
            return id;
        }
        void set(const boost::uuids::uuid& value) {
            std::lock_guard<std::mutex> guard(lock);
            id = value;
        }

    private:
        mutable std::mutex lock;
        boost::uuids::uuid id{};
    };
    SharedUserID userID;

    // What the last load found out about the file at `path`. It belongs to the
    // live object, not to the settings: a copy starts without it, and
    // assignment (the settings window applies its edit copy so) keeps the
    // target's own, so a stale copy can never bring it back.
    struct FileState {
        // The file existed but could not be read or parsed: the next save moves
        // it aside before writing, so the pilot's file is never silently replaced.
        bool unreadable = false;
        // A key of the file had the wrong type and took its default: the next
        // save keeps a copy of the file before replacing it, with the value the
        // pilot wrote.
        bool rejectedKey = false;
        FileState() = default;
        FileState(const FileState&) {}
        FileState& operator=(const FileState&) { return *this; }
        void forget() { unreadable = rejectedKey = false; }
    };
    FileState file;
};
