// Single rows of an airport file, read after a valid airport header so that a
// runway row has an airport to join: a row never crashes the reader, and a
// runway row adds both of its directions, with real numbers, or nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/support/AirportFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gwfuzz::simulatorFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text = "I\n1100 Version\n\n1 1000 0 0 ZZZZ Fuzz Field\n";
    text.append(reinterpret_cast<const char*>(data), size);
    text += "\n99\n";
    const std::vector<Apt_struct> airports =
        gwfuzz::readAirportFile(text.data(), text.size()).airports;

    GW_FUZZ_CHECK(!airports.empty() && airports.front().icao == "ZZZZ",
                  "a row after it lost the header's airport");
    for (const Apt_struct& airport : airports) {
        GW_FUZZ_CHECK(airport.runways.size() % 2 == 0, "airport %s has %zu runway directions",
                      airport.icao.c_str(), airport.runways.size());
        for (const Rwy_struct& runway : airport.runways)
            GW_FUZZ_CHECK(gwfuzz::realRunway(runway), "runway %s with numbers that are no real values",
                          runway.begin.name.c_str());
    }
    gwfuzz::forgetInput();
    return 0;
}
