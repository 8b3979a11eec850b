// Preparing the folder a flight runs in.
#include "tools/fly/SimFolder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace fly {

namespace fs = std::filesystem;

// Each kind of missing file gets its own message. A path the checks cannot inspect counts as
// absent, since the error code only stops the exception and is never read.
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

// An existing empty folder is reused. A non-empty one is refused before anything is created or
// linked, so old output never mixes in.
void prepareFlightFolder(const fs::path& source, const fs::path& out) {
    std::error_code ec;
    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec)) throw std::runtime_error("not a folder: " + out.string());
        if (!fs::is_empty(out, ec)) throw std::runtime_error("the output folder is not empty: " + out.string());
    }
    fs::create_directories(out, ec);
    if (ec) throw std::runtime_error("cannot create the output folder " + out.string() + ": " + ec.message());
    // As the effective user, whom the system checks the flight's writes against.
    if (::euidaccess(out.c_str(), W_OK | X_OK) != 0)
        throw std::runtime_error("the output folder " + out.string() + " cannot be written: " + std::strerror(errno));
    // The source is made absolute because a link's target is resolved from the link's own folder,
    // and a relative `source` would point elsewhere from inside `out`.
    const fs::path absoluteSource = fs::absolute(source);
    // Entries the source lacks are skipped. A nested one, such as Resources/default data, first
    // needs its parent made inside `out`, then becomes one directory link.
    for (const char* entry : kNavigationEntries) {
        if (!fs::exists(absoluteSource / entry, ec)) continue;
        const fs::path link = out / entry;
        fs::create_directories(link.parent_path(), ec);
        fs::create_directory_symlink(absoluteSource / entry, link, ec);
        if (ec) throw std::runtime_error("cannot link " + link.string() + ": " + ec.message());
    }
}

namespace {

// Whether `path` (canonical) lies inside `folder` (canonical) or is it.
bool inside(const fs::path& path, const fs::path& folder) {
    // Compares whole path elements, not characters: /a/b/c lies inside /a/b, but /a/bc does not.
    // Both paths must be canonical, since a .. or a trailing separator adds elements.
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

// One copy of a preferences folder: where it starts (as given and
// canonical), the folders being copied (canonical) and what it did.
struct TreeCopy {
    fs::path start;
    fs::path root;
    // Holds the canonical folders on the current recursion path, root first. Following a link to
    // one of them would copy a folder into itself without end.
    std::vector<fs::path> copying;
    PreferencesCopy result;

    // Copies the folders and regular files below `from` into `to`, keeping
    // each file's mode; anything else (a FIFO, a device, a socket) is left
    // out, so a copy always ends. A symbolic link is followed only to a place
    // inside the root and never into a folder being copied.
    void copy(const fs::path& from, const fs::path& to) {
        // A folder that cannot be opened gives an empty loop. Its error stays in `reading` and is
        // thrown after the loop.
        std::error_code reading;
        fs::create_directories(to, reading);
        if (reading) throw std::runtime_error("cannot create " + to.string() + ": " + reading.message());
        for (const fs::directory_entry& entry : fs::directory_iterator(from, reading)) {
            std::error_code ec;
            const fs::path target = to / entry.path().filename();
            fs::path real = entry.path();
            if (entry.is_symlink(ec)) {
                // canonical fails for a link that leads nowhere, so such links are left out along
                // with those leading outside the root or back up the recursion path.
                real = fs::canonical(entry.path(), ec);
                const bool loops = std::find(copying.begin(), copying.end(), real) != copying.end();
                if (ec || !inside(real, root) || loops) {
                    result.linksLeftOut.push_back(entry.path().lexically_relative(start).string());
                    continue;
                }
            }
            if (fs::is_directory(real, ec)) {
                // The folder is pushed in canonical form to match the link targets compared
                // against `copying`. Recursion still walks the entry's own path, so the copy keeps
                // the link's name.
                copying.push_back(fs::canonical(real, ec));
                copy(entry.path(), target);
                copying.pop_back();
            } else if (fs::is_regular_file(real, ec)) {
                // copy_file follows a link and copies the file it leads to. With default options
                // it fails rather than overwrite an existing `target`.
                fs::copy_file(entry.path(), target, ec);
                if (ec) throw std::runtime_error("cannot copy " + entry.path().string() + ": " + ec.message());
            }
        }
        if (reading) throw std::runtime_error("cannot read " + from.string() + ": " + reading.message());
    }
};

fs::path settingsFile(const fs::path& folder) { return folder / kPreferencesEntry / "general.cfg"; }

// The flight's general settings document: an empty object when there is no
// file, nothing when the file is no settings document.
std::optional<nlohmann::json> readSettings(const fs::path& file) {
    std::error_code ec;
    // A missing file counts as empty settings, so enableTouchdownIndicator creates one.
    if (!fs::exists(file, ec)) return nlohmann::json::object();
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file);
    // Parsing runs with exceptions off. Malformed or unreadable text gives a discarded value,
    // which is no object, so it yields nothing, as an array or a number does.
    nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    if (!settings.is_object()) return std::nullopt;
    return settings;
}

}  // namespace

PreferencesCopy copyPreferences(const fs::path& source, const fs::path& out) {
    std::error_code ec;
    TreeCopy tree;
    tree.start = fs::absolute(source) / kPreferencesEntry;
    if (!fs::is_directory(tree.start, ec)) return tree.result;
    tree.root = fs::canonical(tree.start, ec);
    if (ec) throw std::runtime_error("cannot read " + tree.start.string() + ": " + ec.message());
    // The root is on the stack from the start, so a link back to the preferences folder itself is
    // left out.
    tree.copying.push_back(tree.root);
    tree.copy(tree.start, out / kPreferencesEntry);
    tree.result.copied = true;
    return tree.result;
}

void enableTouchdownIndicator(const fs::path& folder) {
    const fs::path file = settingsFile(folder);
    std::optional<nlohmann::json> settings = readSettings(file);
    if (!settings) return;
    // operator[] inserts null for a missing key. That null, or any non-object such as true,
    // becomes an empty object, while an existing object keeps its other keys.
    nlohmann::json& indicator = (*settings)["touchdownIndicator"];
    if (!indicator.is_object()) indicator = nlohmann::json::object();
    indicator["enabled"] = true;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Written beside it and renamed over it, so that a copy of a locked file
    // is replaced too.
    const fs::path written = file.string() + ".fly";
    {
        std::ofstream out(written);
        out << settings->dump(4) << '\n';
        // The stream is closed before the check so that a failed final flush shows in its state.
        // errno is saved before remove can change it.
        out.close();
        if (!out) {
            const std::string reason = std::strerror(errno);
            fs::remove(written, ec);
            throw std::runtime_error("cannot write the flight's settings " + file.string() + ": " + reason);
        }
    }
    // rename replaces the old file in one step. On failure the .fly file is removed so none is
    // left behind.
    fs::rename(written, file, ec);
    if (ec) {
        fs::remove(written, ec);
        throw std::runtime_error("cannot write the flight's settings " + file.string() + ": " + ec.message());
    }
}

int reportShowMode(const fs::path& folder) {
    const std::optional<nlohmann::json> settings = readSettings(settingsFile(folder));
    constexpr int kDefault = 1;
    if (!settings) return kDefault;
    const auto report = settings->find("report");
    if (report == settings->end() || !report->is_object()) return kDefault;
    const auto mode = report->find("show_mode");
    if (mode == report->end()) return kDefault;
    if (mode->is_boolean()) return mode->get<bool>() ? 1 : 0;
    if (!mode->is_number()) return kDefault;
    // The value is truncated toward zero, then clamped so the cast stays in range: 2.9 gives 2,
    // -0.5 gives 0, and 1e12 gives INT_MAX.
    const double value = std::trunc(mode->get<double>());
    return static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

bool reportAutoSave(const fs::path& folder) {
    const std::optional<nlohmann::json> settings = readSettings(settingsFile(folder));
    if (!settings) return true;
    const auto report = settings->find("report");
    if (report == settings->end() || !report->is_object()) return true;
    const auto autoSave = report->find("auto_save");
    // Only a JSON false turns saving off. A string "false" or the number 0 leaves it on.
    return autoSave == report->end() || !autoSave->is_boolean() || autoSave->get<bool>();
}

std::vector<fs::path> foldersToMake(const fs::path& out) {
    std::vector<fs::path> made;
    // Walks up through parent_path until something exists. A relative path stops after its first
    // element, whose parent is empty. Example: with runs existing, runs/new/a gives runs/new/a,
    // then runs/new.
    for (fs::path folder = out; !folder.empty(); folder = folder.parent_path()) {
        std::error_code ec;
        // A link counts as there, even one that leads nowhere.
        if (fs::exists(fs::symlink_status(folder, ec))) break;
        // "a/b/" and "a/b" are one folder; "a/.." names the folder above.
        const fs::path name = folder.filename();
        if (!name.empty() && name != "." && name != "..") made.push_back(folder);
    }
    return made;
}

bool writesInto(const fs::path& out, const std::vector<fs::path>& made, const fs::path& folder) {
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    // A `folder` that is missing or cannot be resolved never counts as written into.
    if (ec) return false;
    // "a/new/../.." makes a/new: every folder made counts, not only where it leads.
    std::vector<fs::path> written = made;
    written.push_back(out);
    for (const fs::path& path : written) {
        // weakly_canonical resolves the existing part of the path and normalises the rest. If that
        // fails, plain lexical normalising is used instead.
        fs::path resolved = fs::weakly_canonical(fs::absolute(path), ec);
        if (ec) resolved = fs::absolute(path).lexically_normal();
        if (inside(resolved, real)) return true;
    }
    return false;
}

std::vector<fs::path> removeFlightFolder(const fs::path& out, const std::vector<fs::path>& made) {
    std::error_code ec;
    // remove_all deletes a link itself without following it. Errors are ignored so that the
    // emptying goes as far as it can.
    for (const fs::directory_entry& entry : fs::directory_iterator(out, ec)) fs::remove_all(entry.path(), ec);
    std::vector<fs::path> removed;
    for (const fs::path& folder : made) {
        // remove deletes only an empty folder, and `made` runs upward from `out`, so the first
        // folder kept ends the walk: every folder above it still contains it.
        if (!fs::remove(folder, ec)) break;
        removed.push_back(folder);
    }
    return removed;
}

fs::path aircraftProfileIn(const fs::path& folder) {
    return folder / kPreferencesEntry / "aircraftConfigs" / kAircraftProfileFile;
}

bool installAircraftProfile(const fs::path& folder, const std::string& profile) {
    if (profile.empty()) return false;
    const fs::path target = aircraftProfileIn(folder);
    std::error_code ec;
    // An existing profile, such as one copyPreferences brought in, is never overwritten.
    if (fs::exists(target, ec)) return false;
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(profile, target, ec);
    if (ec) throw std::runtime_error("cannot copy the aircraft profile " + profile + ": " + ec.message());
    return true;
}

fs::path freshFolderName(const fs::path& parent, const std::string& stem) {
    std::error_code ec;
    // Counts up from 1 and returns the first name not present, without creating it. With stem-1
    // and stem-2 taken, it returns stem-3.
    for (int n = 1;; ++n) {
        fs::path candidate = parent / (stem + "-" + std::to_string(n));
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

}  // namespace fly
