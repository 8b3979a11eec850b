// The readers of the scenery-pack list, the airport files and the navaid file,
// on small files and on the simulator-folder fixtures.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "LogLines.h"
#include "TempFolder.h"
#include "navdata/LineReader.h"
#include "navdata/NavDataFiles.h"

namespace fs = std::filesystem;

namespace {

// Fixture simulator roots under the build's fixture folder. The tests below expect kSim to hold a
// scenery-pack list, pack airport files and the default airport and navaid files, and
// kSimCustomData to lack the list but hold a custom navaid file.
const fs::path kSim = fs::path(GW_FIXTURES_DIR) / "sim";
const fs::path kSimCustomData = fs::path(GW_FIXTURES_DIR) / "sim-custom-data";

// One runway row of 26 words describing both ends: the shared fields and 09L's end, then 27R's
// end. Tests expect it to yield two runways, 09L with a displaced threshold of 300 and 27R with an
// overrun of 120. Its word count is what the broken rows elsewhere fall one short of.
const char* const kRunway09L27R =
    "100 45.00 1 0 0.25 1 2 1 09L 45.50000000 9.98000000 300.00 0.00 3 0 0 1 "
    "27R 45.49898831 10.02103276 0.00 120.00 3 2 1 0";

// One airport load's state, as the database holds it.
struct AirportLoad {
    // Filled by the reader in the order airports are kept. icaos holds the codes already taken, so
    // a later airport under the same code is dropped, and a stop request leaves both empty.
    std::vector<Apt_struct> airports;
    std::unordered_set<std::string> icaos;
    // Flags handed to the reader as the database would hand its own; setting stopRequested before
    // a read makes readAll end each file at its first line and return false.
    std::atomic<bool> firstAirportPending{true};
    std::atomic<bool> stopRequested{false};

    // The reader fills this object's members, so the AirportLoad must outlive it; root is the
    // simulator folder readAll searches for the pack list and the airport files.
    AirportFileReader reader(const fs::path& root = ".") {
        return AirportFileReader(airports, icaos, firstAirportPending, stopRequested, root);
    }

    void parse(const std::string& text) {
        TempFolder folder;
        std::ifstream file(folder.write("apt.dat", text));
        reader().parse(file, "apt.dat");
        EXPECT_FALSE(file.is_open());
    }

    // Codes in stored order, empty codes included, for comparing against expected lists.
    std::vector<std::string> codes() const {
        std::vector<std::string> result;
        for (const auto& a : airports) result.push_back(a.icao);
        return result;
    }
};

// Appends end after every row, the last one included, so built files end with a line end unless a
// test writes the text by hand; passing a carriage return and line feed makes Windows files.
std::string lines(std::initializer_list<const char*> rows, const char* end = "\n") {
    std::string text;
    for (const char* row : rows) text.append(row).append(end);
    return text;
}

// The idents the navaid reader takes from a custom navaid file of this text.
std::vector<std::string> navaidIdents(const TempFolder& sim, const std::string& text) {
    // The custom file takes precedence, so no default navaid file is needed here; readAll must
    // report success, and the idents come back in file order.
    sim.write(navpaths::customNavaids, text);
    std::vector<XPNavAid> navaids;
    std::atomic<bool> stop{false};
    EXPECT_TRUE(NavaidFileReader(navaids, stop, sim.path()).readAll());
    std::vector<std::string> idents;
    for (const auto& n : navaids) idents.push_back(n.ident);
    return idents;
}

}  // namespace

TEST(AirportFile, RunwayRowGivesBothDirections) {
    AirportLoad load;
    load.parse(lines({"I", "1100 Version", "", "1    320 0 0 XGAA Glideward Alpha Intl", kRunway09L27R, "99"}));
    ASSERT_EQ(load.airports.size(), 1u);
    const Apt_struct& a = load.airports[0];
    EXPECT_EQ(a.type, 1);
    EXPECT_EQ(a.icao, "XGAA");
    EXPECT_EQ(a.name, "Glideward Alpha Intl");
    EXPECT_EQ(a.elevation, 320.0f);
    ASSERT_EQ(a.runways.size(), 2u);

    const Rwy_struct& landing09L = a.runways[0];
    EXPECT_EQ(landing09L.type, 100);
    EXPECT_EQ(landing09L.width, 45.0f);
    EXPECT_EQ(landing09L.surface, 1);
    EXPECT_EQ(landing09L.shoulder, 0);
    EXPECT_EQ(landing09L.smooth, 0.25f);
    EXPECT_EQ(landing09L.centerLights, 1);
    EXPECT_EQ(landing09L.edgeLights, 2);
    EXPECT_EQ(landing09L.distSigns, 1);
    EXPECT_EQ(landing09L.begin.name, "09L");
    EXPECT_EQ(landing09L.begin.lat, 45.5);
    EXPECT_EQ(landing09L.begin.disp, 300.0f);
    EXPECT_EQ(landing09L.begin.reil, 1);
    EXPECT_EQ(landing09L.end.name, "27R");
    EXPECT_EQ(landing09L.end.overrun, 120.0f);
    EXPECT_EQ(landing09L.end.appLights, 2);
    EXPECT_EQ(landing09L.end.tdzLights, 1);
    // 09L lies at 45.5, 9.98 with 27R east of it, giving a true heading of 92 and about 3200 of
    // length. Usable length drops the 300 displaced threshold to about 2900, which is in the
    // 2400-and-up band of touchdownZoneLength, hence a touchdown zone of 900.
    EXPECT_NEAR(landing09L.rwyHDG_t, 92.0, 1e-4);
    EXPECT_NEAR(landing09L.total, 3200.0, 0.5);
    EXPECT_EQ(landing09L.useable, landing09L.total - 300.0f);
    EXPECT_EQ(landing09L.tdz, 900.0f);

    const Rwy_struct& landing27R = a.runways[1];
    EXPECT_EQ(landing27R.begin.name, "27R");
    EXPECT_EQ(landing27R.end.name, "09L");
    EXPECT_EQ(landing27R.width, 45.0f);
    // The reverse heading is the forward one turned by 180, not the great
    // circle's own bearing back (272.03).
    EXPECT_EQ(landing27R.rwyHDG_t, std::fmod(landing09L.rwyHDG_t + 180.0f, 360.0f));
    // Length is worked out once for the row and shared by both directions; 27R's own end has no
    // displaced threshold, so its usable length equals the total.
    EXPECT_EQ(landing27R.total, landing09L.total);
    EXPECT_EQ(landing27R.useable, landing27R.total);
}

TEST(AirportFile, ReverseHeadingWrapsAt360) {
    AirportLoad load;
    // A runway whose first end looks 200 degrees true.
    load.parse(lines({"1 0 0 0 XGRV Reverse",
                      "100 30 1 0 0.25 0 2 0 20 45.00000000 7.00000000 0 0 1 0 0 0 "
                      "02 44.98309795 6.99130272 0 0 1 0 0 0"}));
    ASSERT_EQ(load.airports.size(), 1u);
    ASSERT_EQ(load.airports[0].runways.size(), 2u);
    // The reverse heading is 200 + 180 = 380, which the modulo by 360 wraps to 20.
    EXPECT_NEAR(load.airports[0].runways[0].rwyHDG_t, 200.0, 0.01);
    EXPECT_NEAR(load.airports[0].runways[1].rwyHDG_t, 20.0, 0.01);
}

TEST(AirportFile, TouchdownZoneByUsableLength) {
    // Bands of usable length: under 900 gives 300, under 1200 gives 450, under 1500 gives 600,
    // under 2400 gives 750, and 2400 or more gives 900. Each pair tests a band's lower edge and a
    // point just under the next band, e.g. 1199.9 still maps to 450.
    const std::pair<float, float> table[] = {{0, 300},      {899.9f, 300},  {900, 450},   {1199.9f, 450},
                                             {1200, 600},   {1499.9f, 600}, {1500, 750},  {2399.9f, 750},
                                             {2400, 900},   {5000, 900}};
    for (const auto& [useable, tdz] : table) EXPECT_EQ(touchdownZoneLength(useable), tdz) << useable;
}

TEST(AirportFile, WhichRowsMakeAirports) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> codes;
        std::vector<std::size_t> runways;
    };
    // Each case lists the stored codes and each stored airport's runway count. In the duplicate
    // case XGAA First keeps its one row's two runways and Second is dropped with both its rows.
    // Headers 16 and 17 and rows 101 and 102 are passed over without ending XGAA, so the later
    // runway row still joins XGAA. A header with a leading blank or a tab after its code is not
    // taken as a header.
    const Case cases[] = {
        {"empty file", "", {}, {}},
        {"only airport ends at the end of the file", lines({"1 10 0 0 XGAA A"}), {"XGAA"}, {0}},
        {"no line end after the last row", "1 10 0 0 XGAA A\n1 10 0 0 XGBB B", {"XGAA", "XGBB"}, {0, 0}},
        {"runways before the first header belong to no airport",
         lines({kRunway09L27R, "1 10 0 0 XGAA A"}), {"XGAA"}, {0}},
        {"the first airport under a code wins within a file",
         lines({"1 10 0 0 XGAA First", kRunway09L27R, "1 10 0 0 XGAA Second", kRunway09L27R, kRunway09L27R}),
         {"XGAA"}, {2}},
        {"codes compare case-sensitively", lines({"1 10 0 0 XGAA A", "1 10 0 0 xgaa a"}), {"XGAA", "xgaa"}, {0, 0}},
        {"seaplane bases, heliports and their runways are skipped",
         lines({"1 10 0 0 XGAA A", "16 0 0 0 XGSB Sea", "101 50.00 0 N 52.0 -0.98 S 52.01 -0.98",
                "17 200 0 0 XGHP Heli", "102 H1 52.01 -0.99 0.00 15.00 15.00 1 0 0 0.25 0", kRunway09L27R}),
         {"XGAA"}, {2}},
        {"rows are selected by their whole first word",
         lines({"1 10 0 0 XGAA A", "10 45.5 9.98 xxx", "1000 Version", "1001 XGAA 270 10", "13020 x",
                " 1 10 0 0 XGLD Leading blank", "1\t10 0 0 XGTB Tab"}),
         {"XGAA"}, {0}},
        {"metadata rows change nothing", lines({"1 10 0 0 XGAA A", "1302 city Alphaville", kRunway09L27R}),
         {"XGAA"}, {2}},
        {"Windows line endings", lines({"I", "1 10 0 0 XGAA A", kRunway09L27R, "99"}, "\r\n"), {"XGAA"}, {2}},
    };
    // LogLines is made before parsing so only this case's lines are counted; none of these inputs
    // may log an error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AirportLoad load;
        LogLines log;
        load.parse(c.text);
        EXPECT_EQ(load.codes(), c.codes);
        std::vector<std::size_t> runways;
        for (const auto& a : load.airports) runways.push_back(a.runways.size());
        EXPECT_EQ(runways, c.runways);
        EXPECT_EQ(log.count("[ERROR]"), 0);
    }
}

TEST(AirportFile, WindowsLineEndingsReadLikeUnixOnes) {
    AirportLoad unixLoad, windowsLoad;
    unixLoad.parse(lines({"1 10 0 0 XGAA Glideward Alpha", kRunway09L27R}));
    windowsLoad.parse(lines({"1 10 0 0 XGAA Glideward Alpha", kRunway09L27R}, "\r\n"));
    ASSERT_EQ(windowsLoad.airports.size(), 1u);
    EXPECT_EQ(windowsLoad.airports[0].name, "Glideward Alpha");  // no carriage return kept
    EXPECT_EQ(windowsLoad.airports[0].to_json(true).dump(), unixLoad.airports[0].to_json(true).dump());
    // The last word of the runway row is 27R's reil, which would carry a carriage return if line
    // ends were not stripped, so it is checked on its own besides the whole JSON comparison.
    EXPECT_EQ(windowsLoad.airports[0].runways[0].end.reil, 0);
}

TEST(AirportFile, NameWordsAreJoinedWithSingleBlanks) {
    AirportLoad load;
    // Runs of blanks and a tab between name words collapse to one blank, and trailing blanks are
    // dropped.
    load.parse(lines({"1 410 0 0 XGBB Glideward   Bravo \t Regional   "}));
    ASSERT_EQ(load.airports.size(), 1u);
    EXPECT_EQ(load.airports[0].name, "Glideward Bravo Regional");
}

TEST(AirportFile, BrokenRunwayRowIsLoggedAndAddsNothing) {
    AirportLoad load;
    LogLines log;
    // The second runway row has 25 words, the third a latitude without a number.
    const std::string shortRow =
        "100 18.00 3 0 0.25 0 0 0 09 45.581 10.125 0.00 0.00 1 0 0 0 27 45.581 10.130 0.00 0.00 1 0 0";
    load.parse(lines({"1 10 0 0 XGBB Bravo", "1302 city Bravo", kRunway09L27R, shortRow.c_str(),
                      "100 18.00 3 0 0.25 0 0 0 18 N45.585 10.127 0.00 0.00 1 0 0 0 36 45.578 10.127 0.00 0.00 1 0 0 0",
                      "1 10 0 0 XGCC Charlie"}));
    EXPECT_EQ(load.codes(), (std::vector<std::string>{"XGBB", "XGCC"}));
    // XGBB keeps only the intact row's two runways; XGCC's header after the broken rows is still
    // read.
    EXPECT_EQ(load.airports[0].runways.size(), 2u);

    const std::vector<std::string> messages = log.messages();
    // Each failed row logs three ERROR lines (the heading line, index with reason, the row
    // itself), one DEBUG line per word, then a skip line: 4 + 25 for the short row and 4 + 26 for
    // the other, so 8 + 25 + 26 = 59.
    ASSERT_EQ(messages.size(), 2u * 4 + 25 + 26);
    EXPECT_EQ(messages[0], "[ERROR] Error parsing airport file at row:");
    // Rows are counted among the selected ones: header, metadata, runway, this one.
    EXPECT_EQ(messages[1].rfind("[ERROR] 3 : ", 0), 0u) << messages[1];
    EXPECT_EQ(messages[2], "[ERROR] " + shortRow);
    EXPECT_EQ(messages[3], "[DEBUG] '100'");
    // Index 27 is 3 + 24, the short row's 25th and last word, just before its skip line at 28.
    EXPECT_EQ(messages[27], "[DEBUG] '0'");
    // Lines are counted in the file.
    EXPECT_EQ(messages[28], "[ERROR] Skipped the row at line 4 of apt.dat: missing word 25 (the row has 25)");
    EXPECT_EQ(messages[29], "[ERROR] Error parsing airport file at row:");
    EXPECT_EQ(messages[30], "[ERROR] 4 : stod");
    // The second row's lines start at 29 and its words at 32, so index 41 is word 9 counted from
    // zero, the latitude that fails stod.
    EXPECT_EQ(messages[41], "[DEBUG] 'N45.585'");
    // Its 26 words fill 32 to 57, leaving its skip line at 58, the last of the 59.
    EXPECT_EQ(messages[58], "[ERROR] Skipped the row at line 5 of apt.dat: stod");
}

TEST(AirportFile, RowsWhoseNumbersAreNoRealValuesAreSkipped) {
    // The airport's intact runways come first and last: a broken row in
    // between must cost nothing but itself.
    struct Case {
        const char* row;
        const char* reason;
    };
    const char* const kIntact18 =
        "100 30.00 1 0 0.25 0 2 0 18 45.51 10.00 0.00 0.00 3 0 0 0 36 45.49 10.00 0.00 0.00 3 0 0 0";
    // Every value is rejected after parsing: NaN and infinities as not finite, latitudes beyond 90
    // either way and longitudes beyond 180 as out of range. 1e400 overflows a double yet is still
    // reported as out of range, like 91.
    const Case cases[] = {
        {"100 45 1 0 0.25 1 2 1 09X nan 9.98 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0", "latitude nan is not a finite number"},
        {"100 45 1 0 0.25 1 2 1 09X 45.5 -inf 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0", "longitude -inf is not a finite number"},
        {"100 45 1 0 0.25 1 2 1 09X 91 9.98 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0", "latitude 91 is out of range"},
        {"100 45 1 0 0.25 1 2 1 09X 45.5 9.98 0 0 3 0 0 1 27X -90.5 10.02 0 0 3 2 1 0", "latitude -90.5 is out of range"},
        {"100 45 1 0 0.25 1 2 1 09X 45.5 9.98 0 0 3 0 0 1 27X 45.49 180.01 0 0 3 2 1 0", "longitude 180.01 is out of range"},
        {"100 45 1 0 0.25 1 2 1 09X 1e308 9.98 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0", "latitude 1e308 is out of range"},
        {"100 45 1 0 0.25 1 2 1 09X 1e400 9.98 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0", "latitude 1e400 is out of range"},
        {"100 NaN 1 0 0.25 1 2 1 09X 45.5 9.98 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0", "width NaN is not a finite number"},
        {"100 45 1 0 inf 1 2 1 09X 45.5 9.98 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0", "smoothness inf is not a finite number"},
        {"100 45 1 0 0.25 1 2 1 09X 45.5 9.98 nan 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0", "displaced threshold nan is not a finite number"},
        {"100 45 1 0 0.25 1 2 1 09X 45.5 9.98 0 0 3 0 0 1 27X 45.49 10.02 0 infinity 3 2 1 0", "overrun infinity is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        AirportLoad load;
        LogLines log;
        load.parse(lines({"1 10 0 0 XGAA Alpha", kRunway09L27R, c.row, kIntact18}));
        ASSERT_EQ(load.airports.size(), 1u);
        std::vector<std::string> ends;
        for (const Rwy_struct& runway : load.airports[0].runways) ends.push_back(runway.begin.name);
        // Only the broken row is lost; the runways before and after it stay in file order.
        EXPECT_EQ(ends, (std::vector<std::string>{"09L", "27R", "18", "36"}));
        EXPECT_EQ(log.count(std::string("[ERROR] Skipped the row at line 3 of apt.dat: ") + c.reason), 1);
    }

    // The edges of the earth are real positions.
    AirportLoad edges;
    // Latitude of exactly 90 or -90 and longitude of exactly 180 or -180 pass, so the range checks
    // include their bounds.
    edges.parse(lines({"1 10 0 0 XGPP Pole", "100 45 1 0 0.25 1 2 1 09 90 -180 0 0 3 0 0 1 27 -90 180 0 0 3 2 1 0"}));
    ASSERT_EQ(edges.airports.size(), 1u);
    EXPECT_EQ(edges.airports[0].runways.size(), 2u);

    // A header's elevation that is no real value fails the header as any
    // failure after its row code does.
    AirportLoad header;
    LogLines headerLog;
    // As in the next test, the failed header still opens an airport; its code stays empty because
    // the code follows the elevation in the row.
    header.parse(lines({"1 nan 0 0 XGFF Broken Elevation", kRunway09L27R}));
    ASSERT_EQ(header.codes(), std::vector<std::string>{""});
    EXPECT_EQ(headerLog.count("[ERROR] Skipped the row at line 1 of apt.dat: elevation nan is not a finite number"), 1);
}

TEST(AirportFile, ALineOverOneMebibyteIsSkippedAndTheRowsAfterItAreRead) {
    AirportLoad load;
    LogLines log;
    const std::string longLine = "1302 note " + std::string(LineReader::kMaxLineBytes, 'x');
    load.parse(lines({"1 10 0 0 XGAA Alpha", longLine.c_str(), kRunway09L27R}));
    ASSERT_EQ(load.airports.size(), 1u);
    EXPECT_EQ(load.airports[0].runways.size(), 2u);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"[ERROR] Skipped line 2 of apt.dat: longer than 1048576 bytes"});
}

TEST(AirportFile, BrokenHeaderStartsAnAirportWithoutTexts) {
    AirportLoad load;
    LogLines log;
    load.parse(lines({"1 10 0 0 XGAA Alpha", "1 high 0 0 XGFF Broken Elevation", kRunway09L27R, "1 10 0 0 XGGG Golf"}));
    // The header failed after its row code: XGAA is stored, the runways join an
    // airport of type 1 with empty texts, and that airport is stored in turn.
    ASSERT_EQ(load.codes(), (std::vector<std::string>{"XGAA", "", "XGGG"}));
    EXPECT_EQ(load.airports[1].type, 1);
    EXPECT_EQ(load.airports[1].name, "");
    EXPECT_EQ(load.airports[1].runways.size(), 2u);
    // stof fails on the elevation word "high"; the 1 is the header's index among selected rows
    // counted from zero, XGAA's header being 0.
    EXPECT_EQ(log.count("[ERROR] 1 : stof"), 1);

    AirportLoad missingName;
    // A header that ends at its code still stores the airport, with an empty name.
    missingName.parse(lines({"1 10 0 0 XGNN"}));
    ASSERT_EQ(missingName.codes(), std::vector<std::string>{"XGNN"});
    EXPECT_EQ(missingName.airports[0].name, "");
}

TEST(AirportFile, UnopenedFileIsReported) {
    AirportLoad load;
    LogLines log;
    // A default-constructed stream was never opened; parse reports that as FATAL and stores
    // nothing.
    std::ifstream closed;
    load.reader().parse(closed);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"[FATAL] Could not open apt file"});
    EXPECT_TRUE(load.airports.empty());
}

TEST(SceneryPacks, EntriesOfTheList) {
    TempFolder sim;
    sim.write("Custom Scenery/scenery_packs.ini",
              "I\r\n1000 Version\r\nSCENERY\r\n\r\n"
              "SCENERY_PACK Custom Scenery/A Pack/\r\n"
              "SCENERY_PACK_DISABLED Custom Scenery/B Pack/\r\n"
              "SCENERY_PACK\r\n"
              "SCENERY_PACK /absolute/C Pack/\r\n"
              "SCENERY_PACK  Custom Scenery/Two Blanks/\n"
              "# SCENERY_PACK commented out\n"
              "scenery_pack lower case\n"
              "SCENERY_PACK *GLOBAL_AIRPORTS*");
    LogLines log;
    // Entries are what follows the first 13 characters of lines starting with SCENERY_PACK, which
    // leaves "DISABLED ..." for a disabled pack and a leading blank where two blanks followed. The
    // bare SCENERY_PACK line, the commented and lower-case lines and the header lines give
    // nothing, and a last line without a line end is kept.
    const std::vector<std::string> expected{"Custom Scenery/A Pack/", "DISABLED Custom Scenery/B Pack/",
                                            "/absolute/C Pack/", " Custom Scenery/Two Blanks/",
                                            "*GLOBAL_AIRPORTS*"};
    EXPECT_EQ(readSceneryPacks(sim.path()), expected);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"[DEBUG] Found 5 addon scenerys"});

    LogLines missing;
    // A folder without the list yields an empty list and a single ERROR line, with no count line.
    EXPECT_TRUE(readSceneryPacks(sim.path() / "nowhere").empty());
    EXPECT_EQ(missing.messages(), std::vector<std::string>{"[ERROR] Could not open scenery_packs.ini file"});
}

TEST(AirportFiles, FixtureTreeLoadsPacksInOrderThenTheDefaultFile) {
    AirportLoad load;
    LogLines log;
    EXPECT_TRUE(load.reader(kSim).readAll());
    // XGDD is in a disabled pack; the older XGAA of "Regional Fields" and the
    // default file's XGAA and XGBB lose against the packs listed first.
    EXPECT_EQ(load.codes(), (std::vector<std::string>{"XGAA", "XGBB", "XGCC", "XGGG", "XGNR"}));
    EXPECT_EQ(load.icaos, (std::unordered_set<std::string>{"XGAA", "XGBB", "XGCC", "XGGG", "XGNR"}));
    EXPECT_EQ(load.airports[0].name, "Glideward Alpha Intl");
    EXPECT_EQ(load.airports[0].runways.size(), 6u);
    EXPECT_EQ(load.airports[1].name, "Glideward Bravo Regional");
    EXPECT_EQ(load.airports[1].runways.size(), 2u);
    EXPECT_EQ(load.airports[3].runways.size(), 2u);
    EXPECT_TRUE(load.airports[4].runways.empty());

    // The flights' default world: not one error line.
    const std::string root = kSim.string();
    // Only the two packs holding an airport file are loaded, each path built from the root; 3
    // airports come from the packs, and the default file adds 2 new codes for the final 5.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "[DEBUG] Found 6 addon scenerys",
                  "[DEBUG] Loading addon-airport (relative): " + root +
                      "/Custom Scenery/XGAA Alpha Custom/Earth nav data/apt.dat",
                  "[DEBUG] Loading addon-airport (relative): " + root +
                      "/Custom Scenery/Regional Fields/Earth nav data/apt.dat",
                  "[DEBUG] Found 3 airports in Custom Scenery",
                  "[DEBUG] Default apt.dat location: " + root +
                      "/Resources/default scenery/default apt dat/Earth nav data/apt.dat",
                  "[DEBUG] Found 5 airports",
              }));
}

// Broken runway rows in a pack's file (Windows line endings) cost only
// themselves, and their lines name the row's line in that file.
TEST(AirportFiles, BrokenRowsOfAPackAreSkippedWithTheirPlace) {
    TempFolder folder;
    const fs::path sim = folder.copy(kSim, "sim");
    const fs::path regional = sim / "Custom Scenery/Regional Fields/Earth nav data/apt.dat";
    std::string text;
    {
        std::ifstream in(regional, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // After XGBB's intact runway (line 6): a row of 25 words, a latitude that is no number.
    const std::string intact = "2 0 0 1\r\n";
    const std::size_t afterRunway = text.find(intact, text.find("1 410 0 0 XGBB")) + intact.size();
    text.insert(afterRunway,
                "100 18.00 3 0 0.25 0 0 0 09 45.58100000 10.12500000 0.00 0.00 1 0 0 0 27 45.58100000 "
                "10.13000000 0.00 0.00 1 0 0\r\n"
                "100 18.00 3 0 0.25 0 0 0 18 N45.5850 10.12700000 0.00 0.00 1 0 0 0 36 45.57800000 10.12700000 "
                "0.00 0.00 1 0 0 0\r\n");
    // Writing through the folder replaces the copied pack file before the read.
    folder.write("sim/Custom Scenery/Regional Fields/Earth nav data/apt.dat", text);

    AirportLoad load;
    LogLines log;
    EXPECT_TRUE(load.reader(sim).readAll());
    EXPECT_EQ(load.codes(), (std::vector<std::string>{"XGAA", "XGBB", "XGCC", "XGGG", "XGNR"}));
    EXPECT_EQ(load.airports[1].runways.size(), 2u);  // its two broken rows add nothing
    // Both rows fail, and their skip lines name each row's line within the pack file by its full
    // path.
    EXPECT_EQ(log.count("[ERROR] Error parsing airport file at row:"), 2);
    EXPECT_EQ(log.count("[ERROR] Skipped the row at line 7 of " + regional.string() + ": missing word 25"), 1);
    EXPECT_EQ(log.count("[ERROR] Skipped the row at line 8 of " + regional.string() + ": stod"), 1);
}

TEST(AirportFiles, MissingListAndMissingDefaultFile) {
    AirportLoad load;
    LogLines log;
    // Only the default file is read here, and it holds only XGGG; the missing list costs an ERROR
    // line but not success.
    EXPECT_TRUE(load.reader(kSimCustomData).readAll());  // no scenery-pack list there
    EXPECT_EQ(load.codes(), std::vector<std::string>{"XGGG"});
    EXPECT_TRUE(log.contains("[ERROR] Could not open scenery_packs.ini file"));
    EXPECT_TRUE(log.contains("[DEBUG] Found 0 airports in Custom Scenery"));

    TempFolder empty;
    AirportLoad none;
    LogLines noFiles;
    // With neither list nor default file readAll still returns true; each missing file only logs,
    // the default one both as an open failure and as FATAL.
    EXPECT_TRUE(none.reader(empty.path()).readAll());
    EXPECT_TRUE(none.airports.empty());
    const std::string path = (empty.path() / navpaths::defaultAirports).string();
    EXPECT_EQ(noFiles.messages(),
              (std::vector<std::string>{"[ERROR] Could not open scenery_packs.ini file",
                                        "[DEBUG] Found 0 airports in Custom Scenery",
                                        "[DEBUG] Default apt.dat location: " + path,
                                        "[ERROR] Could not open file(" + path + ")", "[FATAL] Could not open apt file",
                                        "[DEBUG] Found 0 airports"}));
}

TEST(AirportFiles, StopRequestEndsEveryFileAndDropsThePartialList) {
    AirportLoad load;
    // Set before reading, so every file stops at once.
    load.stopRequested = true;
    LogLines log;
    EXPECT_FALSE(load.reader(kSim).readAll());
    EXPECT_TRUE(load.airports.empty());
    EXPECT_TRUE(load.icaos.empty());
    // Both packs with an airport file and the default file end at their first line.
    EXPECT_EQ(log.count("[DEBUG] Reading airport file terminated."), 3);
}

TEST(NavaidFile, DefaultFileWhenNoCustomOne) {
    std::vector<XPNavAid> navaids;
    std::atomic<bool> stop{false};
    LogLines log;
    EXPECT_TRUE(NavaidFileReader(navaids, stop, kSim).readAll());
    std::vector<std::string> idents;
    for (const auto& n : navaids) idents.push_back(n.ident + "/" + std::to_string(n.type));
    // The first data row follows the version line directly and is kept.
    EXPECT_EQ(idents, (std::vector<std::string>{"IGAA/4", "IGAA/6", "IAGA/4", "IGBB/5", "IGCC/4", "IGCC/6"}));
    // Without the custom file the reader logs where it looked, at INFO level, then falls back to
    // the default file.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"[INFO] Custom navdata not found at '" +
                                            (kSim / navpaths::customNavaids).string() + "'. Using default navdata.",
                                        "[DEBUG] Found 6 navaids"}));
}

TEST(NavaidFile, CustomFileWinsAndTheDefaultOneIsNotRead) {
    std::vector<XPNavAid> navaids;
    std::atomic<bool> stop{false};
    LogLines log;
    EXPECT_TRUE(NavaidFileReader(navaids, stop, kSimCustomData).readAll());
    ASSERT_EQ(navaids.size(), 3u);
    EXPECT_EQ(navaids[0].ident, "IGAA");
    EXPECT_EQ(navaids[0].name, "ILS-cat-III");  // no carriage return from the Windows file
    // The raw row is kept without its line end, so its last character comes from the row's last
    // word, not a carriage return.
    EXPECT_EQ(navaids[0].raw.back(), 'I');
    EXPECT_NEAR(navaids[0].bearing_true, 272.029, 1e-3);
    EXPECT_EQ(navaids[2].ident, "IGGG");
    EXPECT_EQ(log.messages(), std::vector<std::string>{"[DEBUG] Found 3 navaids"});
}

TEST(NavaidFile, RowsAndHeaders) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> idents;
        int typeLines;  // "Could not determine nav type" lines
    };
    const char* loc = "4 45.50 9.97 320 11030 18 272.0 IGAA XGAA LI 27R ILS";
    const char* gs = "6 45.50 10.01 320 11030 10 300272.0 GGAA XGAA LI 27R GS";
    // A version line and an optional blank line are taken as header. After it, each blank line or
    // row without a leading number logs one "Could not determine nav type" line, while rows of
    // types 3, 12 and 7 and the closing 99 row are passed over silently.
    const Case cases[] = {
        {"header with a blank line", lines({"I", "1150 Version - data cycle", "", loc, gs, "99"}), {"IGAA", "GGAA"}, 0},
        {"header without a blank line", lines({"A", "1200 Version - data cycle", loc, gs, "99"}), {"IGAA", "GGAA"}, 0},
        {"Windows header", lines({"I", "1150 Version", "", loc, "99"}, "\r\n"), {"IGAA"}, 0},
        {"blank line among the rows", lines({"I", "1150 Version", loc, "", gs}), {"IGAA", "GGAA"}, 1},
        {"a row without a leading number", lines({"I", "1150 Version", "ILS", loc}), {"IGAA"}, 1},
        {"other types are passed over",
         lines({"I", "1150 Version", "3 45.45 10.1 320 11560 130 2.0 GWV ENRT LI VOR", "12 45.5 10.0 320 11030 18 0.0 "
                "IGAA XGAA LI 27R DME-ILS", "7 45.49 10.1 320 0 0 272.0 ---- XGAA LI 27R OM", loc, "99"}),
         {"IGAA"}, 0},
        {"only a header", lines({"I", "1150 Version"}), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder sim;
        LogLines log;
        EXPECT_EQ(navaidIdents(sim, c.text), c.idents);
        EXPECT_EQ(log.count("[DEBUG] Could not determine nav type: "), c.typeLines);
    }
}

TEST(NavaidFile, RowsWhoseNumbersAreNoRealValuesAreSkipped) {
    struct Case {
        const char* row;
        const char* reason;
    };
    // Bearings are checked like positions: NaN and infinities fail as not finite, 1e39 as out of
    // range.
    const Case cases[] = {
        {"4 nan 9.97 320 11030 18 272.0 IBAD XGAA LI 09L ILS", "latitude nan is not a finite number"},
        {"4 45.50 200 320 11030 18 272.0 IBAD XGAA LI 09L ILS", "longitude 200 is out of range"},
        {"4 45.50 9.97 320 11030 18 nan IBAD XGAA LI 09L ILS", "bearing nan is not a finite number"},
        {"5 45.50 9.97 320 11030 18 -inf IBAD XGAA LI 09L LOC", "bearing -inf is not a finite number"},
        {"6 45.50 9.97 320 11030 18 1e39 IBAD XGAA LI 09L GS", "bearing 1e39 is out of range"},
        {"6 1e308 9.97 320 11030 18 300272.0 IBAD XGAA LI 09L GS", "latitude 1e308 is out of range"},
    };
    const char* loc = "4 45.50 9.97 320 11030 18 272.0 IGAA XGAA LI 27R ILS";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TempFolder sim;
        LogLines log;
        EXPECT_EQ(navaidIdents(sim, lines({"I", "1200 Version", loc, c.row, loc})),
                  (std::vector<std::string>{"IGAA", "IGAA"}));
        const std::string file = (sim.path() / navpaths::customNavaids).string();
        EXPECT_EQ(log.messages(), (std::vector<std::string>{"[ERROR] Skipped the row at line 4 of " + file + ": " +
                                                                c.reason,
                                                            "[DEBUG] Found 2 navaids"}));
    }
}

TEST(NavDataFiles, EntriesThatAreNoFilesAreSkippedWithoutWaiting) {
    TempFolder sim;
    sim.write(navpaths::sceneryPacks, "SCENERY_PACK Custom Scenery/Pack/\n");
    const fs::path packAirports = sim.path() / "Custom Scenery/Pack" / navpaths::packAirports;
    fs::create_directories(packAirports.parent_path());
    // A FIFO at the pack's airport path: opening it for reading would block until a writer
    // appears, so the test hangs unless the reader checks the file type before opening.
    ASSERT_EQ(::mkfifo(packAirports.c_str(), 0644), 0);
    const fs::path defaultAirports = sim.path() / navpaths::defaultAirports;
    fs::create_directories(defaultAirports);  // a folder in the file's place
    const fs::path customNavaids = sim.path() / navpaths::customNavaids;
    fs::create_directories(customNavaids.parent_path());
    // The link's target is a character device of endless zeros; the log expects it rejected as not
    // a regular file, which then counts as no custom file.
    fs::create_symlink("/dev/zero", customNavaids);
    // The default navaid file is a real file, so the navaid read falls back to it and succeeds
    // with one navaid.
    sim.write(navpaths::defaultNavaids, lines({"I", "1200 Version", "4 45.50 9.97 320 11030 18 272.0 IGAA XGAA LI 27R ILS"}));

    AirportLoad load;
    LogLines log;
    EXPECT_TRUE(load.reader(sim.path()).readAll());
    EXPECT_TRUE(load.airports.empty());
    // The folder in the default file's place logs the type rejection, then the open failure and
    // FATAL.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"[DEBUG] Found 1 addon scenerys",
                                        "[ERROR] Not a regular file, skipped: " + packAirports.string(),
                                        "[DEBUG] Found 0 airports in Custom Scenery",
                                        "[DEBUG] Default apt.dat location: " + defaultAirports.string(),
                                        "[ERROR] Not a regular file, skipped: " + defaultAirports.string(),
                                        "[ERROR] Could not open file(" + defaultAirports.string() + ")",
                                        "[FATAL] Could not open apt file", "[DEBUG] Found 0 airports"}));

    std::vector<XPNavAid> navaids;
    std::atomic<bool> stop{false};
    LogLines navLog;
    EXPECT_TRUE(NavaidFileReader(navaids, stop, sim.path()).readAll());
    EXPECT_EQ(navaids.size(), 1u);
    EXPECT_EQ(navLog.messages(),
              (std::vector<std::string>{"[ERROR] Not a regular file, skipped: " + customNavaids.string(),
                                        "[INFO] Custom navdata not found at '" + customNavaids.string() +
                                            "'. Using default navdata.",
                                        "[DEBUG] Found 1 navaids"}));

    // The scenery-pack list itself.
    fs::remove(sim.path() / navpaths::sceneryPacks);
    // The list itself is checked by type as well: a FIFO there yields an empty list and the usual
    // open error.
    ASSERT_EQ(::mkfifo((sim.path() / navpaths::sceneryPacks).c_str(), 0644), 0);
    LogLines listLog;
    EXPECT_TRUE(readSceneryPacks(sim.path()).empty());
    EXPECT_EQ(listLog.messages(),
              (std::vector<std::string>{"[ERROR] Not a regular file, skipped: " + (sim.path() / navpaths::sceneryPacks).string(),
                                        "[ERROR] Could not open scenery_packs.ini file"}));
}

TEST(NavaidFile, MissingFilesAndStopRequest) {
    TempFolder empty;
    std::vector<XPNavAid> navaids;
    std::atomic<bool> stop{false};
    LogLines log;
    // With neither navaid file present readAll returns false and logs the default path it looked
    // for.
    EXPECT_FALSE(NavaidFileReader(navaids, stop, empty.path()).readAll());
    EXPECT_EQ(log.count("[ERROR] Coult not find '" + (empty.path() / navpaths::defaultNavaids).string() + "'"), 1);

    stop = true;
    LogLines stopped;
    // A stop already set makes readAll return false and leave the vector empty even though kSim
    // holds navaids.
    EXPECT_FALSE(NavaidFileReader(navaids, stop, kSim).readAll());
    EXPECT_TRUE(navaids.empty());
    EXPECT_EQ(stopped.count("[DEBUG] Reading navaid file terminated."), 1);
}
