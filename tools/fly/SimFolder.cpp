// Preparing the folder a flight runs in.
#include "tools/fly/SimFolder.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

namespace fly {

namespace fs = std::filesystem;

bool hasNavigationFiles(const fs::path& folder, std::string& why) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        why = "not a folder: " + folder.string();
        return false;
    }
    const bool navaids = fs::is_regular_file(folder / "Custom Data/earth_nav.dat", ec) ||
                         fs::is_regular_file(folder / "Resources/default data/earth_nav.dat", ec);
    const bool airports =
        fs::is_regular_file(folder / "Resources/default scenery/default apt dat/Earth nav data/apt.dat", ec) ||
        fs::is_regular_file(folder / "Custom Scenery/scenery_packs.ini", ec);
    if (!navaids && !airports) {
        why = "no navigation files in " + folder.string() +
              " (neither Resources/default data/earth_nav.dat nor an apt.dat or Custom Scenery/scenery_packs.ini)";
        return false;
    }
    if (!navaids) {
        why = "no navaid file in " + folder.string() +
              " (Resources/default data/earth_nav.dat or Custom Data/earth_nav.dat)";
        return false;
    }
    if (!airports) {
        why = "no airport file in " + folder.string() +
              " (Resources/default scenery/default apt dat/Earth nav data/apt.dat or Custom Scenery/scenery_packs.ini)";
        return false;
    }
    return true;
}

void prepareFlightFolder(const fs::path& source, const fs::path& out) {
    std::error_code ec;
    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec)) throw std::runtime_error("not a folder: " + out.string());
        if (!fs::is_empty(out, ec)) throw std::runtime_error("the output folder is not empty: " + out.string());
    }
    fs::create_directories(out, ec);
    if (ec) throw std::runtime_error("cannot create " + out.string() + ": " + ec.message());
    const fs::path absoluteSource = fs::absolute(source);
    for (const char* entry : kNavigationEntries) {
        if (!fs::exists(absoluteSource / entry, ec)) continue;
        const fs::path link = out / entry;
        fs::create_directories(link.parent_path(), ec);
        fs::create_directory_symlink(absoluteSource / entry, link, ec);
        if (ec) throw std::runtime_error("cannot link " + link.string() + ": " + ec.message());
    }
}

namespace {

// Copies the folders and regular files below `from` into `to`; anything else
// (a FIFO, a device, a socket) is left out, so a copy always ends.
void copyRegularTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) throw std::runtime_error("cannot create " + to.string() + ": " + ec.message());
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory(ec)) {
            copyRegularTree(entry.path(), target);
        } else if (entry.is_regular_file(ec)) {
            fs::copy_file(entry.path(), target, ec);
            if (ec) throw std::runtime_error("cannot copy " + entry.path().string() + ": " + ec.message());
        }
    }
    if (ec) throw std::runtime_error("cannot read " + from.string() + ": " + ec.message());
}

}  // namespace

bool copyPreferences(const fs::path& source, const fs::path& out) {
    std::error_code ec;
    const fs::path preferences = fs::absolute(source) / kPreferencesEntry;
    if (!fs::is_directory(preferences, ec)) return false;
    copyRegularTree(preferences, out / kPreferencesEntry);
    return true;
}

void enableTouchdownIndicator(const fs::path& folder) {
    const fs::path file = folder / kPreferencesEntry / "general.cfg";
    nlohmann::json settings = nlohmann::json::object();
    std::error_code ec;
    if (fs::exists(file, ec)) {
        if (!fs::is_regular_file(file, ec)) return;
        std::ifstream in(file);
        settings = nlohmann::json::parse(in, nullptr, false);
        if (!settings.is_object()) return;
    }
    if (!settings["touchdownIndicator"].is_object()) settings["touchdownIndicator"] = nlohmann::json::object();
    settings["touchdownIndicator"]["enabled"] = true;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream(file) << settings.dump(4) << '\n';
}

void installAircraftProfile(const fs::path& folder, const std::string& profile) {
    if (profile.empty()) return;
    const fs::path target = folder / kPreferencesEntry / "aircraftConfigs" / kAircraftProfileFile;
    std::error_code ec;
    if (fs::exists(target, ec)) return;
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(profile, target, ec);
    if (ec) throw std::runtime_error("cannot copy the aircraft profile " + profile + ": " + ec.message());
}

fs::path freshFolderName(const fs::path& parent, const std::string& stem) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        fs::path candidate = parent / (stem + "-" + std::to_string(n));
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

}  // namespace fly
