// The flight's own simulator folder: the navigation data of the given
// simulator folder linked in, and a fresh Output/ where the plug-in writes.
// Nothing is ever written to the given folder: its plug-in files are copied.
#pragma once
#include <filesystem>
#include <string>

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

// Creates `out` (which must not exist or be empty) and links the navigation
// entries of `source` into it. Throws std::runtime_error with the reason.
void prepareFlightFolder(const std::filesystem::path& source, const std::filesystem::path& out);

// Copies `source`'s plug-in files (kPreferencesEntry) into the prepared `out`,
// so that a flight uses them and never changes them; false when `source` has
// none. Throws std::runtime_error with the reason when the copy fails.
bool copyPreferences(const std::filesystem::path& source, const std::filesystem::path& out);

// Turns the touchdown indicator on in the plug-in's general settings in
// `folder`, keeping whatever else they hold; a file that is not a settings
// document is left to the plug-in, which reports it.
void enableTouchdownIndicator(const std::filesystem::path& folder);

// Copies the aircraft profile file `profile` into `folder` as the scenarios'
// aircraft's profile, unless the folder has one already (or `profile` is
// empty). Throws std::runtime_error with the reason when the copy fails.
void installAircraftProfile(const std::filesystem::path& folder, const std::string& profile);

// A new folder name under `parent`: ICAO-RUNWAY-scenario-N with the first free N.
std::filesystem::path freshFolderName(const std::filesystem::path& parent, const std::string& stem);

}  // namespace fly
