// Reads an airport file through the plug-in's reader, as the navigation
// database's airport loader does, for the fuzz targets of airport files; and
// what every stored runway must hold whatever the file held.
#pragma once
#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz/support/FuzzSimulator.h"
#include "navdata/NavDataFiles.h"

namespace gwfuzz {

struct AirportFile {
    std::vector<Apt_struct> airports;
    std::unordered_set<std::string> icaos;
};

// Writes the bytes as the simulator folder's apt.dat and reads it back.
inline AirportFile readAirportFile(const char* data, std::size_t size) {
    static const std::string path = simulatorFolder() + "/apt.dat";
    writeFile(path, data, size);
    AirportFile read;
    std::atomic<bool> firstAirportPending{true};
    const std::atomic<bool> stopRequested{false};
    AirportFileReader reader(read.airports, read.icaos, firstAirportPending, stopRequested,
                             simulatorFolder());
    std::ifstream file(path);
    reader.parse(file);
    return read;
}

// Every number of the runway is a real value and both ends lie on the earth.
inline bool realRunway(const Rwy_struct& runway) {
    const auto onEarth = [](const Rwy_end_struct& end) {
        return std::fabs(end.lat) <= 90 && std::fabs(end.lon) <= 180 && std::isfinite(end.disp) &&
               std::isfinite(end.overrun);
    };
    return onEarth(runway.begin) && onEarth(runway.end) && std::isfinite(runway.width) &&
           std::isfinite(runway.smooth);
}

}  // namespace gwfuzz
