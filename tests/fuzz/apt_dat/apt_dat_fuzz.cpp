// Whole airport files (apt.dat) as scenery packs ship them: any content is
// read without a crash, broken rows only logged, and the airports kept have
// distinct ICAO codes, each with both directions of every runway.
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
    gwfuzz::writeFile(path, reinterpret_cast<const char*>(data), size);

    std::vector<Apt_struct> airports;
    std::unordered_set<std::string> icaos;
    std::atomic<bool> firstAirportPending{true};
    const std::atomic<bool> stopRequested{false};
    AirportFileReader reader(airports, icaos, firstAirportPending, stopRequested,
                             gwfuzz::simulatorFolder());
    std::ifstream file(path);
    reader.parse(file);

    GW_FUZZ_CHECK(icaos.size() == airports.size(), "%zu codes for %zu airports", icaos.size(),
                  airports.size());
    for (const Apt_struct& airport : airports) {
        GW_FUZZ_CHECK(icaos.count(airport.icao) == 1, "airport %s not among the codes",
                      airport.icao.c_str());
        GW_FUZZ_CHECK(airport.runways.size() % 2 == 0, "airport %s has %zu runway directions",
                      airport.icao.c_str(), airport.runways.size());
    }
    gwfuzz::forgetInput();
    return 0;
}
