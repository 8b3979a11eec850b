// A failure that escapes the parse of the default airport file (here: no
// memory for the reader's buffer) is reported as the file it happened in,
// and the load still ends.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <unordered_set>
#include <vector>

#include "LogLines.h"
#include "TempFolder.h"
#include "core/FailingAllocations.h"
#include "navdata/LineReader.h"
#include "navdata/NavDataFiles.h"

TEST(AirportFileOutOfMemory, AFailureEscapingTheDefaultFilesParseNamesTheFile) {
    TempFolder sim;  // no scenery-pack list: the default file is the first one read
    const std::string path =
        sim.write(navpaths::defaultAirports, "I\n1100 Version\n\n1 10 0 0 XGAA Alpha\n").string();
    std::vector<Apt_struct> airports;
    std::unordered_set<std::string> icaos;
    std::atomic<bool> firstAirportPending{true};
    const std::atomic<bool> stopRequested{false};
    AirportFileReader reader(airports, icaos, firstAirportPending, stopRequested, sim.path());
    LogLines log;
    failing_allocations::armForSize(1 << 18);  // the line reader's block
    EXPECT_TRUE(reader.readAll());
    failing_allocations::disarm();
    EXPECT_TRUE(failing_allocations::failed);
    EXPECT_TRUE(airports.empty());
    EXPECT_EQ(log.count("[ERROR] Could not read file(" + path + "):"), 1);
    EXPECT_EQ(log.count("Error parsing default apt.dat file"), 0);
    EXPECT_EQ(log.count("[DEBUG] Found 0 airports\n"), 1);
}
