/*
 * Reads the scenery-pack list, the airport files and the navaid file into lists the caller owns.
 * AirportFileReader::readAll reads each pack's airport file and then the default one. parse
 * streams the lines through LineReader and selects rows by their first word: a header starts a new
 * current airport, and each runway row adds two directions to a reused buffer. The previous
 * airport is stored when the next header comes or the file ends. save keeps the first airport for
 * each ICAO code through the shared set, and the firstAirportPending flag drops the empty
 * placeholder a parse holds before its first header. NavaidFileReader keeps only the rows
 * isApproachNavaid accepts, each as its whole line.
 */
#include "navdata/NavDataFiles.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <ios>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/InputFile.h"
#include "core/Log.h"
#include "navdata/Geodesy.h"
#include "navdata/LineReader.h"
#include "navdata/RowNumbers.h"
#include "navdata/TextNumbers.h"

namespace fs = std::filesystem;
using textnumbers::toDouble;
using textnumbers::toFloat;
using textnumbers::toInt;

namespace {
// Opens a navigation file unless something other than a regular file is in
// its place (a FIFO would block the open, a device never end): that is logged
// and never waited on. True when the file is open.
bool openNavFile(std::ifstream& file, const fs::path& path) {
    // Opening such an entry could block or never end, so it is rejected before the open is
    // attempted.
    if (gw::inputKind(path) == gw::InputKind::Other) {
        Log(ERROR, "Not a regular file, skipped: %s", path.string().c_str());
        return false;
    }
    file.open(path);
    return file.is_open();
}

void logSkippedRow(const LineReader& lines, const char* reason) {
    Log(ERROR, "Skipped the row at line %zu of %s: %s", lines.lineNumber(), lines.name().c_str(), reason);
}
}  // namespace

std::vector<std::string> readSceneryPacks(const fs::path& simRoot) {
    std::vector<std::string> packs;
    const fs::path path = simRoot / navpaths::sceneryPacks;
    std::ifstream file;
    if (!openNavFile(file, path)) {
        Log(ERROR, "Could not open scenery_packs.ini file");
        return packs;
    }
    // "SCENERY_PACK <path>" and "SCENERY_PACK_DISABLED <path>" share the
    // keyword's first 12 characters; character 12 is dropped.
    static const std::string kKeyword = "SCENERY_PACK";
    LineReader lines(file, path.string());
    std::string_view line;
    while (lines.next(line))
        if (line.size() > kKeyword.size() && line.compare(0, kKeyword.size(), kKeyword) == 0)
            packs.emplace_back(line.substr(kKeyword.size() + 1));
    Log(DEBUG, "Found %zu addon scenerys", packs.size());
    return packs;
}

float touchdownZoneLength(float useable) {
    // Example: a usable length of 1800 m falls in [1500, 2400) and gives 750 m.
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
RowCode selectedRowCode(std::string_view line) {
    const std::size_t n = line.size();
    const char* c = line.data();
    const auto endsWord = [&](std::size_t i) { return i == n || c[i] == ' '; };
    // Examples: "1 …" and a bare "1" are headers, "100 …" is a runway and "1302 …" is metadata.
    // "10 …" and "1000 …" are not selected, because the word does not end where expected.
    if (n == 0 || c[0] != '1') return kNotSelected;
    if (endsWord(1)) return kAirportHeader;
    if (n >= 3 && c[1] == '0' && c[2] == '0' && endsWord(3)) return kLandRunway;
    if (n >= 4 && c[1] == '3' && c[2] == '0' && c[3] == '2' && endsWord(4)) return kMetadata;
    return kNotSelected;
}

// A row that lacks a word fails at the first word it needs.
std::string_view word(const std::vector<std::string_view>& words, std::size_t index) {
    // The out_of_range it throws is caught by parse as a std::exception, and the row is logged and
    // skipped.
    if (index >= words.size())
        throw std::out_of_range("missing word " + std::to_string(index) + " (the row has " +
                                std::to_string(words.size()) + ")");
    return words[index];
}

// Precondition: words[first] through words[first + 8] exist. parseRunway ensures this with
// word(words, 25).
Rwy_end_struct runwayEnd(const std::vector<std::string_view>& words, std::size_t first) {
    Rwy_end_struct end;
    end.name = words[first];
    end.lat = toDouble(words[first + 1]);
    end.lon = toDouble(words[first + 2]);
    end.disp = toFloat(words[first + 3]);
    end.overrun = toFloat(words[first + 4]);
    end.markings = toInt(words[first + 5]);
    end.appLights = toInt(words[first + 6]);
    end.tdzLights = toInt(words[first + 7]);
    end.reil = toInt(words[first + 8]);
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
    // The order matters because the first code stored wins: a pack's airport hides the default
    // file's airport with the same code.
    for (const std::string& pack : readSceneryPacks(simRoot_)) readPackFile(pack);
    Log(DEBUG, "Found %zu airports in Custom Scenery", airports_.size());
    readDefaultFile();
    Log(DEBUG, "Found %zu airports", airports_.size());
    // The stop flag is checked only after both reads, and a partial list is never kept.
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
        std::ifstream file;
        if (openNavFile(file, path)) {
            Log(DEBUG, "Loading addon-airport (relative): %s", path.string().c_str());
            parse(file, path.string());
            return;
        }
        // An entry that is not a regular file was already logged by openNavFile and is not tried a
        // second time.
        if (gw::inputKind(path) == gw::InputKind::Other) return;  // skipped, with its line
        // Second attempt: the entry is used as a path on its own, without the simulator folder in
        // front.
        path = fs::path(pack) / navpaths::packAirports;
        if (openNavFile(file, path)) {
            Log(DEBUG, "Loading addon-airport (absolute): %s", path.string().c_str());
            parse(file, path.string());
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
        std::ifstream file;
        // parse still runs when the open failed; it logs and returns at its own is_open check.
        if (!openNavFile(file, path)) Log(ERROR, "Could not open file(%s)", text.c_str());
        try {
            parse(file, text);
        } catch (const std::ios_base::failure&) {
            throw;
        } catch (...) {
            Log(ERROR, "Could not read file(%s):", text.c_str());
        }
    } catch (const std::ios_base::failure& e) {
        Log(ERROR, "Exception opening/reading/closing file\nPath: %s\nError:%s", text.c_str(), e.what());
    } catch (const std::exception& e) {
        Log(ERROR, "Error parsing default apt.dat file: %s", e.what());
    } catch (...) {
        Log(ERROR, "Error parsing default apt.dat file: %s", "unknown failure");
    }
}

void AirportFileReader::parse(std::ifstream& file, const std::string& name) {
    // Set for each file, so the first storeCurrent (at the file's first header) drops the empty
    // current instead of saving it.
    firstAirportPending_ = true;
    if (!file.is_open()) {
        Log(FATAL, "Could not open apt file\n");
        return;
    }
    reserveCodesFor(file);
    Apt_struct current;
    currentRunways_.clear();
    int row = 0;
    LineReader lines(file, name, &stopRequested_);
    std::string_view line;
    std::vector<std::string_view> words;
    while (true) {
        const bool more = lines.next(line);
        // The last airport is stored only at a normal end of stream; after a stop nothing more is
        // stored.
        if (!more && !stopRequested_) {
            storeCurrent(current);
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
        if (code == kMetadata) {  // taken, counted, and nothing more
            ++row;
            continue;
        }
        splitWords(line, words);
        try {
            // A failing row is logged and skipped, and parsing continues with the next line.
            if (code == kAirportHeader)
                parseAirportHeader(words, current);
            else if (code == kLandRunway)
                parseRunway(words);
        } catch (const std::exception& e) {
            Log(ERROR, "Error parsing airport file at row:");
            Log(ERROR, "%d : %s", row, e.what());
            Log(ERROR, "%.*s", static_cast<int>(line.size()), line.data());
            for (const std::string_view w : words) Log(DEBUG, "'%.*s'", static_cast<int>(w.size()), w.data());
            logSkippedRow(lines, e.what());
        }
        // row counts selected rows only, while lines.lineNumber() gives the position in the file.
        ++row;
    }
}

void AirportFileReader::reserveCodesFor(std::ifstream& file) {
    // About one airport per 2 KB of a file (with its runways, taxiways and
    // metadata an airport takes several), at most a few times the world's:
    // a world-sized file then fills the set without rehashing it again and
    // again, and a hostile one cannot make it large.
    constexpr std::streamoff kBytesPerAirport = 2048;
    constexpr std::streamoff kMostAirports = 100000;
    // The file size sets the reservation. Example: 100,000,000 bytes / 2048 = 48,828 codes; files
    // past about 205 MB are capped at 100,000.
    file.seekg(0, std::ios::end);
    const std::streamoff bytes = file.tellg();
    file.seekg(0);
    if (bytes > 0)
        icaos_.reserve(icaos_.size() + static_cast<std::size_t>(std::min(bytes / kBytesPerAirport, kMostAirports)));
}

void AirportFileReader::parseAirportHeader(const std::vector<std::string_view>& words, Apt_struct& current) {
    storeCurrent(current);
    current = Apt_struct();
    current.type = toInt(word(words, 0));
    requireNumbersInRange(words, {floatWord(1, "elevation")});
    current.elevation = toFloat(word(words, 1));
    // Example: "1 123 0 0 ABCD Some Field" gives the code "ABCD" and the name "Some Field", with
    // later words joined by single spaces.
    current.icao = word(words, 4);
    current.name = word(words, 5);
    for (std::size_t i = 6; i < words.size(); ++i) current.name.append(" ").append(words[i]);
}

void AirportFileReader::parseRunway(const std::vector<std::string_view>& words) {
    // Every word is converted before the airport changes: a broken row adds nothing.
    word(words, 25);
    requireNumbersInRange(words, {floatWord(1, "width"), floatWord(4, "smoothness"), latitudeWord(9),
                                  longitudeWord(10), floatWord(11, "displaced threshold"),
                                  floatWord(12, "overrun"), latitudeWord(18), longitudeWord(19),
                                  floatWord(20, "displaced threshold"), floatWord(21, "overrun")});
    Rwy_struct forward;
    forward.type = toInt(words[0]);
    forward.width = toFloat(words[1]);
    forward.surface = toInt(words[2]);
    forward.shoulder = toInt(words[3]);
    forward.smooth = toFloat(words[4]);
    forward.centerLights = toInt(words[5]);
    forward.edgeLights = toInt(words[6]);
    forward.distSigns = toInt(words[7]);
    forward.begin = runwayEnd(words, 8);
    forward.end = runwayEnd(words, 17);

    const Position firstPosition{forward.begin.lat, forward.begin.lon};
    const Position secondPosition{forward.end.lat, forward.end.lon};
    forward.rwyHDG_t = static_cast<float>(W_HDG_RHUMB(firstPosition, secondPosition));
    // W_DIST returns km, so total is converted to metres. useable subtracts the displaced
    // threshold at the landing end. Example: total 3000 and disp 300 give useable 2700 and tdz
    // 900.
    forward.total = static_cast<float>(W_DIST(firstPosition, secondPosition)) * 1000.0f;
    forward.useable = forward.total - forward.begin.disp;
    forward.tdz = touchdownZoneLength(forward.useable);

    Rwy_struct backward = forward;
    // The reverse direction swaps the ends and turns the heading by 180 degrees, while total stays
    // the same. Example: 350 becomes 170.
    std::swap(backward.begin, backward.end);
    backward.rwyHDG_t = std::fmod(forward.rwyHDG_t + 180.0f, 360.0f);
    backward.useable = backward.total - backward.begin.disp;
    backward.tdz = touchdownZoneLength(backward.useable);

    currentRunways_.push_back(std::move(forward));
    currentRunways_.push_back(std::move(backward));
}

void AirportFileReader::storeCurrent(Apt_struct& current) {
    // The runways gather in one reused buffer and move into the airport in one
    // exact allocation: growing 35,000 small lists row by row costs more than
    // reading the whole file.
    current.runways.reserve(current.runways.size() + currentRunways_.size());
    for (Rwy_struct& runway : currentRunways_) current.runways.push_back(std::move(runway));
    currentRunways_.clear();
    save(std::move(current));
}

void AirportFileReader::save(Apt_struct airport) {
    // A code already taken adds nothing, nor does the placeholder (whose code
    // must then not be taken either).
    if (!firstAirportPending_ && icaos_.insert(airport.icao).second) airports_.push_back(std::move(airport));
    // Cleared after every save, so only the first store of each parse is dropped.
    firstAirportPending_ = false;
}

NavaidFileReader::NavaidFileReader(std::vector<XPNavAid>& navaids,
                                   const std::atomic<bool>& stopRequested, fs::path simRoot)
    : navaids_(navaids), stopRequested_(stopRequested), simRoot_(std::move(simRoot)) {}

namespace {

// The file's header: "I" or "A" (line-end convention), the version line and
// blank lines. Skipped by content, so a data row right after it is kept.
bool isNavHeaderLine(std::string_view line) {
    std::vector<std::string_view> words;
    splitWords(line, words);
    // Examples: a blank line, "I" and "A" are header lines, and so is any line whose second word
    // is "Version". The check runs only until the first data row.
    if (words.empty()) return true;
    if (words.size() == 1) return words[0] == "I" || words[0] == "A";
    return words[1] == "Version";
}

}  // namespace

bool NavaidFileReader::readAll() {
    try {
        fs::path path = simRoot_ / navpaths::customNavaids;
        std::ifstream file;
        if (!openNavFile(file, path)) {
            // The default file is opened only when the custom one does not open, so the two never
            // both load.
            Log(INFO, "Custom navdata not found at '%s'. Using default navdata.", path.string().c_str());
            path = simRoot_ / navpaths::defaultNavaids;
            if (!openNavFile(file, path)) {
                Log(ERROR, "Coult not find '%s'", path.string().c_str());
                return false;
            }
        }
        bool inHeader = true;
        LineReader lines(file, path.string(), &stopRequested_);
        std::string_view line;
        std::vector<std::string_view> words;
        while (lines.next(line)) {
            // Checked after each line, while LineReader checks again only at its next fill.
            if (stopRequested_) break;
            if (inHeader && isNavHeaderLine(line)) continue;
            inHeader = false;
            int type;
            try {
                type = toInt(line);
            } catch (const std::exception& e) {
                Log(DEBUG, "Could not determine nav type: %.*s // ERROR: %s", static_cast<int>(line.size()),
                    line.data(), e.what());
                // A line whose type cannot be read is skipped with a debug log.
                continue;
            }
            if (!isApproachNavaid(type)) continue;
            try {
                splitWords(line, words);
                requireNumbersInRange(words, {latitudeWord(1), longitudeWord(2), floatWord(6, "bearing")});
            } catch (const std::out_of_range& e) {
                // Only out_of_range is handled here. Any other exception reaches the outer
                // handler, which empties the whole list.
                logSkippedRow(lines, e.what());
                continue;
            }
            // The navaid is built from a copy of the line, because the view is valid only until
            // the next read.
            navaids_.emplace_back(std::string(line));
        }
        if (stopRequested_) {
            Log(DEBUG, "Reading navaid file terminated.");
            navaids_.clear();
            return false;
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
