// Whole airport files (apt.dat) as scenery packs ship them: any content is
// read without a crash, broken rows only logged, and the airports kept have
// distinct ICAO codes, each with both directions of every runway, and only
// numbers that are real values.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "fuzz/support/AirportFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gwfuzz::simulatorFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [airports, icaos] =
        gwfuzz::readAirportFile(reinterpret_cast<const char*>(data), size);

    GW_FUZZ_CHECK(icaos.size() == airports.size(), "%zu codes for %zu airports", icaos.size(),
                  airports.size());
    for (const Apt_struct& airport : airports) {
        GW_FUZZ_CHECK(icaos.count(airport.icao) == 1, "airport %s not among the codes",
                      airport.icao.c_str());
        GW_FUZZ_CHECK(airport.runways.size() % 2 == 0, "airport %s has %zu runway directions",
                      airport.icao.c_str(), airport.runways.size());
        GW_FUZZ_CHECK(std::isfinite(airport.elevation), "airport %s has no real elevation", airport.icao.c_str());
        for (const Rwy_struct& runway : airport.runways)
            GW_FUZZ_CHECK(gwfuzz::realRunway(runway), "airport %s keeps runway %s with numbers that are no real values",
                          airport.icao.c_str(), runway.begin.name.c_str());
    }
    gwfuzz::forgetInput();
    return 0;
}
