// The flight's own simulator folder: the navigation data of the given
// simulator folder linked in, and a fresh Output/ where the plug-in writes.
// Nothing is ever written to the given folder: its plug-in files are copied.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace fly {

// The entries of a simulator folder the plug-in reads, relative to it.
const char* const kNavigationEntries[] = {"Custom Scenery", "Custom Data", "Resources/default scenery",
                                          "Resources/default data"};

// The plug-in's own files in a simulator folder: general settings, aircraft
// profiles and stored reports.
constexpr const char* kPreferencesEntry = "Output/preferences/Glideward";
// The profile file of the scenarios' aircraft (an A320 by "Glideward
// scenarios", fly/FlightRun.h), in the plug-in's "aircraftConfigs" folder.
constexpr const char* kAircraftProfileFile = "A320_by_Glide.gwcfg";

// True when `folder` holds a navaid file and at least one airport file (the
// default one or a scenery-pack list); otherwise `why` says what is missing.
bool hasNavigationFiles(const std::filesystem::path& folder, std::string& why);

// Creates `out` (which must not exist or be empty, and be writable) and links
// the navigation entries of `source` into it. Throws std::runtime_error with
// the reason.
void prepareFlightFolder(const std::filesystem::path& source, const std::filesystem::path& out);

// What copyPreferences did: whether the folder had plug-in files, and the
// symbolic links it left out (paths below the preferences folder): links
// that lead out of it, nowhere, or into a folder of their own path.
struct PreferencesCopy {
    bool copied = false;
    std::vector<std::string> linksLeftOut;
};

// Copies `source`'s plug-in files (kPreferencesEntry) into the prepared `out`,
// so that a flight uses them and never changes them. Folders and regular
// files only, each file with its mode (a profile locked against updates stays
// locked in the flight); a symbolic link is followed only to a place inside
// the preferences folder. Throws std::runtime_error with the reason when the
// copy fails.
PreferencesCopy copyPreferences(const std::filesystem::path& source, const std::filesystem::path& out);

// Turns the touchdown indicator on in the plug-in's general settings in
// `folder`, keeping whatever else they hold. The flight's settings file is
// the tool's own: it is replaced whatever its mode. A file that is not a
// settings document is left to the plug-in, which reports it. Throws
// std::runtime_error with the reason when the file cannot be written.
void enableTouchdownIndicator(const std::filesystem::path& folder);

// The report show mode of the general settings in `folder` as the plug-in
// reads it (0 never, 1 below taxi speed, 2 runway vacated, 3 at the gate; any
// other number shows nothing): 1 when the file or the key is missing or no
// number.
int reportShowMode(const std::filesystem::path& folder);

// Whether the general settings in `folder` have the plug-in save every new
// report ("report"."auto_save"): true unless the key holds false.
bool reportAutoSave(const std::filesystem::path& folder);

// The folders prepareFlightFolder makes for `out`: `out` and every folder
// above it that does not exist yet, `out` first; empty when `out` exists.
std::vector<std::filesystem::path> foldersToMake(const std::filesystem::path& out);

// Whether a flight into `out`, making the folders `made` (foldersToMake),
// would write inside `folder` or into it: real paths compared, symbolic links
// resolved, a folder not there yet through its nearest existing parent.
bool writesInto(const std::filesystem::path& out, const std::vector<std::filesystem::path>& made,
                const std::filesystem::path& folder);

// Empties the flight folder `out` (links into the simulator folder are
// removed, never followed), then removes the folders of `made` (what
// foldersToMake said before the flight), `out` first, each only when empty:
// a folder that was there before stays, and so does one the caller put
// something into. Returns the folders removed.
std::vector<std::filesystem::path> removeFlightFolder(const std::filesystem::path& out,
                                                      const std::vector<std::filesystem::path>& made);

// The scenarios' aircraft's profile file in the simulator folder `folder`.
std::filesystem::path aircraftProfileIn(const std::filesystem::path& folder);

// Copies the aircraft profile file `profile` into `folder` as the scenarios'
// aircraft's profile, unless the folder has one already (or `profile` is
// empty); returns whether it did. Throws std::runtime_error with the reason
// when the copy fails.
bool installAircraftProfile(const std::filesystem::path& folder, const std::string& profile);

// A new folder name under `parent`: ICAO-RUNWAY-scenario-N with the first free N.
std::filesystem::path freshFolderName(const std::filesystem::path& parent, const std::string& stem);

}  // namespace fly
