#include "navdata/NavDataFiles.h"

#include <cmath>
#include <exception>
#include <ios>
#include <utility>

#include "core/Log.h"
#include "navdata/Geodesy.h"

namespace fs = std::filesystem;

bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::vector<std::string> readSceneryPacks(const fs::path& simRoot) {
    std::vector<std::string> packs;
    std::ifstream file(simRoot / navpaths::sceneryPacks);
    if (!file.is_open()) {
        Log(ERROR, "Could not open scenery_packs.ini file");
        return packs;
    }
    // "SCENERY_PACK <path>" and "SCENERY_PACK_DISABLED <path>" share the
    // keyword's first 12 characters; character 12 is dropped.
    static const std::string kKeyword = "SCENERY_PACK";
    std::string line;
    while (readLine(file, line))
        if (line.size() > kKeyword.size() && line.compare(0, kKeyword.size(), kKeyword) == 0)
            packs.push_back(line.substr(kKeyword.size() + 1));
    Log(DEBUG, "Found %zu addon scenerys", packs.size());
    return packs;
}

float touchdownZoneLength(float useable) {
    if (useable < 900) return 300;
    if (useable < 1200) return 450;
    if (useable < 1500) return 600;
    if (useable < 2400) return 750;
    return 900;
}

namespace {

// Row codes the airport reader takes: land airport header, land runway, metadata.
enum RowCode { kNotSelected = 0, kAirportHeader = 1, kLandRunway = 100, kMetadata = 1302 };

// Most lines of an airport file are rejected here, by their first word alone,
// before anything is split or converted.
RowCode selectedRowCode(const std::string& line) {
    const std::size_t blank = line.find(' ');
    const std::size_t length = blank == std::string::npos ? line.size() : blank;
    switch (length) {
        case 1:
            return line[0] == '1' ? kAirportHeader : kNotSelected;
        case 3:
            return line.compare(0, 3, "100") == 0 ? kLandRunway : kNotSelected;
        case 4:
            return line.compare(0, 4, "1302") == 0 ? kMetadata : kNotSelected;
        default:
            return kNotSelected;
    }
}

Rwy_end_struct runwayEnd(const std::vector<std::string>& words, std::size_t first) {
    Rwy_end_struct end;
    end.name = words[first];
    end.lat = std::stod(words[first + 1]);
    end.lon = std::stod(words[first + 2]);
    end.disp = std::stof(words[first + 3]);
    end.overrun = std::stof(words[first + 4]);
    end.markings = std::stoi(words[first + 5]);
    end.appLights = std::stoi(words[first + 6]);
    end.tdzLights = std::stoi(words[first + 7]);
    end.reil = std::stoi(words[first + 8]);
    return end;
}

}  // namespace

AirportFileReader::AirportFileReader(std::vector<Apt_struct>& airports,
                                     std::unordered_set<std::string>& icaos,
                                     std::atomic<bool>& firstAirportPending,
                                     const std::atomic<bool>& stopRequested, fs::path simRoot)
    : airports_(airports),
      icaos_(icaos),
      firstAirportPending_(firstAirportPending),
      stopRequested_(stopRequested),
      simRoot_(std::move(simRoot)) {}

bool AirportFileReader::readAll() {
    for (const std::string& pack : readSceneryPacks(simRoot_)) readPackFile(pack);
    Log(DEBUG, "Found %zu airports in Custom Scenery", airports_.size());
    readDefaultFile();
    Log(DEBUG, "Found %zu airports", airports_.size());
    if (stopRequested_) {
        airports_.clear();
        icaos_.clear();
        return false;
    }
    return true;
}

void AirportFileReader::readPackFile(const std::string& pack) {
    fs::path path = simRoot_ / pack / navpaths::packAirports;
    try {
        std::ifstream file(path);
        if (file.is_open()) {
            Log(DEBUG, "Loading addon-airport (relative): %s", path.string().c_str());
            parse(file);
            return;
        }
        path = fs::path(pack) / navpaths::packAirports;
        file.open(path);
        if (file.is_open()) {
            Log(DEBUG, "Loading addon-airport (absolute): %s", path.string().c_str());
            parse(file);
        }
    } catch (...) {
        Log(ERROR, "Could not read file(%s):", path.string().c_str());
    }
}

void AirportFileReader::readDefaultFile() {
    const fs::path path = simRoot_ / navpaths::defaultAirports;
    const std::string text = path.string();
    Log(DEBUG, "Default apt.dat location: %s", text.c_str());
    try {
        std::ifstream file(path);
        if (!file.is_open()) Log(ERROR, "Could not open file(%s)", text.c_str());
        parse(file);
    } catch (const std::ios_base::failure& e) {
        Log(ERROR, "Exception opening/reading/closing file\nPath: %s\nError:%s", text.c_str(), e.what());
    } catch (const std::exception& e) {
        Log(ERROR, "Error parsing default apt.dat file: %s", e.what());
    } catch (...) {
        Log(ERROR, "Could not read file(%s):", text.c_str());
    }
}

void AirportFileReader::parse(std::ifstream& file) {
    firstAirportPending_ = true;
    if (!file.is_open()) {
        Log(FATAL, "Could not open apt file\n");
        return;
    }
    Apt_struct current;
    int row = 0;
    std::string line;
    std::vector<std::string> words;
    while (true) {
        if (!readLine(file, line)) {
            save(std::move(current));
            file.close();
            return;
        }
        if (stopRequested_) {
            file.close();
            Log(DEBUG, "Reading airport file terminated.");
            return;
        }
        const RowCode code = selectedRowCode(line);
        if (code == kNotSelected) continue;
        words = seperatreBySpace(line);
        try {
            if (code == kAirportHeader)
                parseAirportHeader(words, current);
            else if (code == kLandRunway)
                parseRunway(words, current);
        } catch (const std::exception& e) {
            Log(ERROR, "Error parsing airport file at row:");
            Log(ERROR, "%d : %s", row, e.what());
            Log(ERROR, "%s", line.c_str());
            for (const std::string& word : words) Log(DEBUG, "'%s'", word.c_str());
        }
        ++row;
    }
}

void AirportFileReader::parseAirportHeader(const std::vector<std::string>& words, Apt_struct& current) {
    save(std::move(current));
    current = Apt_struct();
    current.type = std::stoi(words.at(0));
    current.elevation = std::stof(words.at(1));
    current.icao = words.at(4);
    std::string name = words.at(5);
    for (std::size_t i = 6; i < words.size(); ++i) name.append(" ").append(words[i]);
    current.name = std::move(name);
}

void AirportFileReader::parseRunway(const std::vector<std::string>& words, Apt_struct& current) {
    // Every word is converted before the airport changes: a broken row adds nothing.
    (void)words.at(25);
    Rwy_struct forward;
    forward.type = std::stoi(words[0]);
    forward.width = std::stof(words[1]);
    forward.surface = std::stoi(words[2]);
    forward.shoulder = std::stoi(words[3]);
    forward.smooth = std::stof(words[4]);
    forward.centerLights = std::stoi(words[5]);
    forward.edgeLights = std::stoi(words[6]);
    forward.distSigns = std::stoi(words[7]);
    const Rwy_end_struct first = runwayEnd(words, 8);
    const Rwy_end_struct second = runwayEnd(words, 17);

    Rwy_struct backward = forward;
    forward.begin = first;
    forward.end = second;
    const Position firstPosition{first.lat, first.lon};
    const Position secondPosition{second.lat, second.lon};
    forward.rwyHDG_t = static_cast<float>(W_HDG_RHUMB(firstPosition, secondPosition));
    const float total = static_cast<float>(W_DIST(firstPosition, secondPosition)) * 1000.0f;
    forward.total = total;
    forward.useable = total - first.disp;
    forward.tdz = touchdownZoneLength(forward.useable);

    backward.begin = second;
    backward.end = first;
    backward.rwyHDG_t = std::fmod(forward.rwyHDG_t + 180.0f, 360.0f);
    backward.total = total;
    backward.useable = total - second.disp;
    backward.tdz = touchdownZoneLength(backward.useable);

    current.runways.push_back(std::move(forward));
    current.runways.push_back(std::move(backward));
}

void AirportFileReader::save(Apt_struct airport) {
    if (icaos_.count(airport.icao) == 0 && !firstAirportPending_) {
        icaos_.insert(airport.icao);
        airports_.push_back(std::move(airport));
    }
    firstAirportPending_ = false;
}

NavaidFileReader::NavaidFileReader(std::vector<XPNavAid>& navaids,
                                   const std::atomic<bool>& stopRequested, fs::path simRoot)
    : navaids_(navaids), stopRequested_(stopRequested), simRoot_(std::move(simRoot)) {}

namespace {

// The file's header: "I" or "A" (line-end convention), the version line and
// blank lines. Skipped by content, so a data row right after it is kept.
bool isNavHeaderLine(const std::string& line) {
    const std::vector<std::string> words = seperatreBySpace(line);
    if (words.empty()) return true;
    if (words.size() == 1) return words[0] == "I" || words[0] == "A";
    return words[1] == "Version";
}

}  // namespace

bool NavaidFileReader::readAll() {
    try {
        fs::path path = simRoot_ / navpaths::customNavaids;
        if (!std::ifstream(path).is_open()) {
            Log(INFO, "Custom navdata not found at '%s'. Using default navdata.", path.string().c_str());
            path = simRoot_ / navpaths::defaultNavaids;
            if (!std::ifstream(path).is_open()) {
                Log(ERROR, "Coult not find '%s'", path.string().c_str());
                return false;
            }
        }
        std::ifstream file(path);
        if (!file.is_open()) {
            Log(FATAL, "Could not open nav file\n");
            return false;
        }
        bool inHeader = true;
        std::string line;
        while (readLine(file, line)) {
            if (stopRequested_) {
                Log(DEBUG, "Reading navaid file terminated.");
                navaids_.clear();
                return false;
            }
            if (inHeader && isNavHeaderLine(line)) continue;
            inHeader = false;
            int type;
            try {
                type = std::stoi(line);
            } catch (const std::exception& e) {
                Log(DEBUG, "Could not determine nav type: %s // ERROR: %s", line.c_str(), e.what());
                continue;
            }
            if (type >= 4 && type <= 6) navaids_.emplace_back(line);
        }
        Log(DEBUG, "Found %zu navaids", navaids_.size());
        file.close();
        return true;
    } catch (...) {
        Log(FATAL, "Problem in EarthNav::navReadFile(): ");
        Log(FATAL, "Could not open nav file\n");
        navaids_.clear();
        return false;
    }
}
