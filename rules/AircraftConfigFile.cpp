// Saving and loading the aircraft profile file, and the default profile that a
// new aircraft starts from.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <nlohmann/json.hpp>

#include "XPLMPlugin.h"
#include "core/AtomicFile.h"
#include "core/BackgroundSave.h"
#include "core/JsonDocument.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/SaveFile.h"
#include "rules/AircraftConfig.h"
#include "ui/WelcomeWindow.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {
bool isEmptyValue(const ordered_json& value) {
    return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

// The profile file's text as a read of it must find it: a save still on its
// way to the disk (a download saved in the background) holds the newest;
// none when there is no file.
std::optional<std::string> readProfileText(const std::string& path) {
    if (std::optional<std::string> onItsWay = gw::profileSaves().textOnItsWay(path)) return onItsWay;
    if (!fs::exists(path)) return std::nullopt;
    return gw::readRegularFile(path, gw::kJsonFileLimit);
}

}  // namespace

fs::path GetPluginPath() {
    char filePath[2048] = {};
    XPLMGetPluginInfo(XPLMGetMyID(), nullptr, filePath, nullptr, nullptr);
    filePath[sizeof filePath - 1] = '\0';
    return fs::path(filePath).parent_path().parent_path();
}

bool AircraftConfig::readyToSave() {
    if (empty()) {
        Log(DEBUG, "AircraftConfig::save: ICAO/Author not set. Aborting.");
        return false;
    }
    taxiSpeed = std::clamp(taxiSpeed, kMinTaxiSpeed, kMaxTaxiSpeed);
    return true;
}

std::string AircraftConfig::fileText() const {
    std::string text;
    writeFileText(text, [] { return false; });
    return text;
}

bool AircraftConfig::save() {
    if (!readyToSave()) return false;
    // A save still on its way to the disk lands first.
    gw::profileSaves().finish();
    return gw::saveTextFile(path, [this] { return fileText(); });
}

void AircraftConfig::saveInBackground(std::string text) {
    if (readyToSave()) gw::profileSaves().save(path, std::move(text));
}

bool AircraftConfig::load() {
    if (empty()) {
        Log(DEBUG, "AircraftConfig::load: ICAO/Author not set. Aborting.");
        return false;
    }
    try {
        Log(DEBUG, "%s", ("LoadFile(" + path + ")").c_str());
        std::string text;
        ordered_json value;
        try {
            if (std::optional<std::string> read = readProfileText(path)) {
                // The whole file is the one document.
                text = std::move(*read);
                value = gw::parseJsonDocument(text, true);
            } else {
                Log(INFO, "AircraftConfig does not exist yet");
            }
        } catch (const std::exception& e) {
            // Not JSON, empty or unreadable: the pilot's file stays as it is.
            Log(ERROR, "Could not load file (%s) : %s", path.c_str(), e.what());
            return false;
        }

        if (isEmptyValue(value)) {
            Log(INFO, "Could not load aircraft config. Loading default profile.");
            loadDefaultProfile(true);
            WelcomeWindow::Instance()->show(false, true);
            return false;
        }
        if (from_json(value, false)) return true;

        // Valid JSON, but not a profile we can use: keep the pilot's (or the
        // virtual airline's) rules beside it before the default replaces them.
        // An older copy (an earlier rejected file) is kept too; a file that
        // stays (a locked one) is not copied again at every load.
        const gw::MoveResult copied = gw::copyAsideWithoutReplacing(path, ".rejected", text);
        if (copied.ok) {
            Log(ERROR, "Rejected aircraft profile %s as %s", copied.keptBefore ? "already kept" : "kept",
                copied.movedTo.c_str());
        } else {
            Log(ERROR, "Could not keep the rejected aircraft profile (%s) : %s",
                (path + ".rejected").c_str(), copied.error.c_str());
        }
        Log(INFO, "Could not parse aircraft profile. Loading default profile.");
        // Without the copy the file is not overwritten: nothing stored is lost.
        loadDefaultProfile(copied.ok);
        return false;
    } catch (const std::exception& e) {
        Log(ERROR, "Could not load AircraftConfig: %s", e.what());
    } catch (...) {
        Log(ERROR, "Unkown error: AircraftConfig::load");
    }
    return false;
}

void AircraftConfig::loadDefaultProfile(bool autosave) {
    if (empty()) {
        Log(DEBUG, "AircraftConfig::loadDefaultProfile: ICAO/Author not set. Aborting.");
        return;
    }
    fs::path file;
    ordered_json value;
    try {
        const fs::path folder = GetPluginPath();
        Log(DEBUG, "Plugin path:%s", folder.c_str());
        file = folder / "default_profile.gwcfg";
        if (!fs::exists(file)) {
            Log(FATAL, "Default profile not found (%s)", file.c_str());
            return;
        }
        value = gw::parseJsonDocument(gw::readRegularFile(file.string(), gw::kJsonFileLimit), true);
    } catch (const std::exception& e) {
        Log(FATAL, "Could not load default profile (%s) = %s", file.c_str(), e.what());
        return;
    }
    if (!from_json(value, false)) {
        Log(FATAL, "Could not load default profile. Using no profile at all.");
        return;
    }
    Log(INFO, "Loaded default profile successfully.");
    if (autosave) {
        Log(DEBUG, "Autosave default profile.");
        save();
    }
}
