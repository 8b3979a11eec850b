// The aircraft profile: whether and how landings of one aircraft type are
// judged. One process-wide profile belongs to the aircraft now loaded.
#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/CheckHeight.h"
#include "rules/MinVector.h"
#include "rules/RequirementGroup.h"

class AircraftConfig {
public:
    class CheckHeightsVector : public MinVector<CheckHeight> {
    public:
        CheckHeightsVector();
        explicit CheckHeightsVector(std::vector<CheckHeight> heights);

        // Unlike MinVector, also removes the only entry and re-adds the built-in one.
        void erase(int index);
        int get_manual_preselect() const;
        void set_manual_preselect(int index);
        void remove_manual_preselect() { set_manual_preselect(-1); }
    };

    AircraftConfig() = default;
    AircraftConfig(const std::string& icao, const std::string& author, bool unused);

    static AircraftConfig* Instance();

    void init(const std::string& newPath) { path = newPath; }
    std::string getPath() const { return path; }
    void setICAO(const std::string& text) { icao = text; }
    std::string getICAO() const { return icao; }
    void setAuthor(const std::string& text) { author = text; }
    std::string getAuthor() const { return author; }
    bool empty() const { return icao.empty() && author.empty(); }

    // File and download operations (first slice: no file is read or written yet).
    bool save();
    bool load();
    bool download(bool autosave, bool forceOfficial);

    std::string path;
    std::vector<std::pair<std::string, std::string>> replaceDref;
    bool enabled = true;
    CheckHeightsVector checkHeights;
    int taxiSpeed = 30;
    bool autoUpdate = true;
    std::string fileName;
    bool vaUnavailable = false;
    bool officialUnavailable = false;
    bool downloadPending = false;
    std::vector<RequirementGroup> requirementGroups;
    std::string icao;
    std::string author;
    std::function<bool(std::optional<std::string>)> downloadCallback;
};

bool operator==(const AircraftConfig& a, const AircraftConfig& b);
inline bool operator!=(const AircraftConfig& a, const AircraftConfig& b) { return !(a == b); }

// Guards the process-wide profile; first in the lock order (before snapshot,
// value-holder, monitor-message and log locks).
std::mutex& profileMutex();
