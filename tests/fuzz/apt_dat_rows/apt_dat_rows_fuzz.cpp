// Single rows of an airport file, read after a valid airport header so that a
// runway row has an airport to join: a row never crashes the reader, and a
// runway row adds both of its directions or nothing.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/support/FuzzSimulator.h"
#include "navdata/NavDataFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gwfuzz::simulatorFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = gwfuzz::simulatorFolder() + "/apt.dat";
    std::string text = "I\n1100 Version\n\n1 1000 0 0 ZZZZ Fuzz Field\n";
    text.append(reinterpret_cast<const char*>(data), size);
    text += "\n99\n";
    gwfuzz::writeFile(path, text.data(), text.size());

    std::vector<Apt_struct> airports;
    std::unordered_set<std::string> icaos;
    std::atomic<bool> firstAirportPending{true};
    const std::atomic<bool> stopRequested{false};
    AirportFileReader reader(airports, icaos, firstAirportPending, stopRequested,
                             gwfuzz::simulatorFolder());
    std::ifstream file(path);
    reader.parse(file);

    GW_FUZZ_CHECK(!airports.empty() && airports.front().icao == "ZZZZ",
                  "a row after it lost the header's airport");
    for (const Apt_struct& airport : airports)
        GW_FUZZ_CHECK(airport.runways.size() % 2 == 0, "airport %s has %zu runway directions",
                      airport.icao.c_str(), airport.runways.size());
    gwfuzz::forgetInput();
    return 0;
}
