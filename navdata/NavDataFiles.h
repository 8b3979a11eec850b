// Readers of the simulator's navigation files: the scenery-pack list, the
// airport files (every pack's, then the default one) and the navaid file.
// They touch no simulator call and write only the lists they are handed, so
// they run on loader threads and in tools alike.
#pragma once
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "navdata/NavRecords.h"
#include "navdata/XPNavAid.h"

// Paths below the simulator's folder (its working directory inside the simulator).
namespace navpaths {
inline const char* const sceneryPacks = "Custom Scenery/scenery_packs.ini";
inline const char* const packAirports = "Earth nav data/apt.dat";
inline const char* const defaultAirports = "Resources/default scenery/default apt dat/Earth nav data/apt.dat";
inline const char* const customNavaids = "Custom Data/earth_nav.dat";
inline const char* const defaultNavaids = "Resources/default data/earth_nav.dat";
}  // namespace navpaths

// Entries of the scenery-pack list, in file order (disabled packs included, as
// "DISABLED <path>", whose airport file then never opens).
std::vector<std::string> readSceneryPacks(const std::filesystem::path& simRoot = ".");

// Fills an airport list; the first airport stored under an ICAO code wins
// (packs in list order, then the default file). `icaos` holds the codes of
// `airports` and is emptied together with it.
class AirportFileReader {
public:
    AirportFileReader(std::vector<Apt_struct>& airports, std::unordered_set<std::string>& icaos,
                      std::atomic<bool>& firstAirportPending, const std::atomic<bool>& stopRequested,
                      std::filesystem::path simRoot = ".");

    // Every pack's airport file, then the default one. Returns false when a
    // stop request cut the load short; the partial list is then dropped so
    // that the next load starts from nothing.
    bool readAll();

    // One opened airport file (closed afterwards); `name` names it in the log.
    void parse(std::ifstream& file, const std::string& name = "airport file");

    // Stores one airport unless its ICAO code is taken or it is the placeholder
    // a file's parse holds before its first airport header.
    void save(Apt_struct airport);

private:
    // Makes room in the set of codes for the airports of the file ahead.
    void reserveCodesFor(std::ifstream& file);
    void parseAirportHeader(const std::vector<std::string_view>& words, Apt_struct& current);
    // Appends both landing directions to the current airport's runways.
    void parseRunway(const std::vector<std::string_view>& words);
    // Stores the current airport with the runways gathered for it.
    void storeCurrent(Apt_struct& current);
    void readPackFile(const std::string& pack);
    void readDefaultFile();

    std::vector<Apt_struct>& airports_;
    std::unordered_set<std::string>& icaos_;
    std::atomic<bool>& firstAirportPending_;
    const std::atomic<bool>& stopRequested_;
    std::filesystem::path simRoot_;
    std::vector<Rwy_struct> currentRunways_;  // of the airport being parsed
};

// Fills a navaid list with the localizers and glideslopes of the navaid file:
// the custom one when it opens, otherwise the default one, never both.
class NavaidFileReader {
public:
    NavaidFileReader(std::vector<XPNavAid>& navaids, const std::atomic<bool>& stopRequested,
                     std::filesystem::path simRoot = ".");

    // True after a complete read. A missing file, a failure or a stop request
    // gives false, and a partial list is dropped.
    bool readAll();

private:
    std::vector<XPNavAid>& navaids_;
    const std::atomic<bool>& stopRequested_;
    std::filesystem::path simRoot_;
};

// Touchdown-zone length for a usable runway length, metres.
float touchdownZoneLength(float useable);
