// The navigation database in the headless simulator: its four loops on the
// simulated clock, the loader and search threads, stop and restart.
// The simulated clock stands still while the test waits (in real time) for a
// thread, so every log line has a fixed time. The database is process-wide and
// keeps its lists, so each case needs a process of its own.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ProcessOfItsOwn.h"
#include "support/ThreadCounts.h"
#include "XPLMUtilities.h"
#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "navdata/EarthNav.h"
#include "simhost/HostTest.h"
#include "navdata/NavDataFiles.h"
#include "ui/SplashWindow.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kSimFixture = fs::path(GW_FIXTURES_DIR) / "sim";
// 2024-06-01T12:00:00Z, the host's default start.
constexpr std::int64_t kStartUtc = 1717243200LL * 1000000;

const bool kEachDatabaseTestAlone = gwtest::eachInAProcessOfItsOwn("EarthNavTest.*");

class EarthNavTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        setLogSink(&XPLMDebugString);
        fs::copy(kSimFixture, simRoot, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        nav = EarthNav::Instance();
    }

    void TearDown() override {
        if (nav != nullptr) nav->stop();
        EXPECT_TRUE(host.offMainThreadCalls().empty());
        EXPECT_TRUE(host.faults().empty());
        HostTest::TearDown();
    }

    void placeAircraft(double lat, double lon) {
        host.set("sim/flightmodel/position/latitude", lat);
        host.set("sim/flightmodel/position/longitude", lon);
    }

    // Waits in real time for a loader or search thread.
    template <typename Condition>
    static bool waitFor(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // The messages of the log lines written since the last clearLog, each
    // behind its time of day: "12:00:02 [DEBUG] Starting thread: apt_loader".
    std::vector<std::string> timedMessages(const std::vector<std::string>& only = {}) const {
        std::vector<std::string> result;
        for (const std::string& line : host.logLines()) {
            const std::size_t product = line.find(" Glideward ");
            if (product == std::string::npos) continue;
            const std::string message = line.substr(0, product) + " " + line.substr(product + 11);
            bool wanted = only.empty();
            for (const std::string& text : only) wanted = wanted || message.find(text) != std::string::npos;
            if (wanted) result.push_back(message);
        }
        return result;
    }

    static std::vector<std::string> codes(const std::vector<Apt_struct>& airports) {
        std::vector<std::string> result;
        for (const auto& a : airports) result.push_back(a.icao);
        return result;
    }

    static std::vector<std::string> idents(const std::vector<XPNavAid>& navaids) {
        std::vector<std::string> result;
        for (const auto& n : navaids) result.push_back(n.ident + "/" + std::to_string(n.type));
        return result;
    }

    // The two places of the fixture world with airports and navaids near them.
    void placeAircraftAt(int place) {
        if (place == 0)
            placeAircraft(45.495, 10.0);
        else
            placeAircraft(-16.70, 179.99);
    }

    // Whether both nearby lists hold what lies near that place.
    bool nearbyListsShow(int place) {
        if (place == 0)
            return codes(nav->getNearbyApts()) == std::vector<std::string>{"XGAA", "XGBB"} &&
                   idents(nav->getNearbyNav()) == std::vector<std::string>{"IGAA/4", "IGAA/6", "IAGA/4", "IGBB/5"};
        return codes(nav->getNearbyApts()) == std::vector<std::string>{"XGCC"} &&
               idents(nav->getNearbyNav()) == std::vector<std::string>{"IGCC/4", "IGCC/6"};
    }

    // Runs the loops until both lists are loaded (airports at 2 s, navaids at 5 s).
    void loadBothLists() {
        host.runFor(2.0);
        ASSERT_TRUE(waitFor([&] { return nav->airportCount() == 5; }));
        host.runFor(3.0);
        ASSERT_TRUE(waitFor([&] { return nav->navaidCount() == 6; }));
        host.runFor(1.0);
    }

    EarthNav* nav = nullptr;
};

TEST_F(EarthNavTest, LoadSequenceFollowsTheLoopTimes) {
    placeAircraft(45.495, 10.0);
    SplashWindow* splash = SplashWindow::Instance();
    nav->start();
    host.runFor(1.98);
    EXPECT_EQ(timedMessages(), std::vector<std::string>{"12:00:00 [DEBUG] Show splash window (no time)"})
        << "only the splash's own line, from its construction";

    host.runFor(0.02);
    EXPECT_TRUE(splash->loading);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(splash->showsCountdown());
    EXPECT_EQ(splash->hideTime().time_since_epoch().count(), kStartUtc + 92'000'000);
    ASSERT_TRUE(waitFor([&] { return nav->airportCount() == 5; }));
    host.runFor(0.98);
    EXPECT_TRUE(splash->loading);  // not joined before the loop's next call, 1 s later
    host.runFor(0.02);
    EXPECT_FALSE(splash->loading);
    EXPECT_TRUE(splash->showsCountdown());
    EXPECT_EQ(splash->hideTime().time_since_epoch().count(), kStartUtc + 7'000'000);

    host.runFor(2.0);
    ASSERT_TRUE(waitFor([&] { return nav->navaidCount() == 6; }));
    host.runFor(1.0);

    // The loops' lines, on the simulator's thread.
    EXPECT_EQ(timedMessages({"Starting thread", "Show splash", "Finished"}),
              (std::vector<std::string>{
                  "12:00:00 [DEBUG] Show splash window (no time)",
                  "12:00:02 [DEBUG] Starting thread: apt_loader",
                  "12:00:02 [DEBUG] Show splash window (90)",
                  "12:00:03 [DEBUG] Finished loading airports",
                  "12:00:03 [DEBUG] Show splash window (4)",
                  "12:00:05 [DEBUG] Starting thread: nav_loader",
                  "12:00:06 [DEBUG] Finished loading navaids",
              }));
    // The loaders' lines, on their threads (paths relative to the simulator's folder).
    EXPECT_EQ(timedMessages({"Found", "Loading", "location", "navdata"}),
              (std::vector<std::string>{
                  "12:00:02 [DEBUG] Found 6 addon scenerys",
                  "12:00:02 [DEBUG] Loading addon-airport (relative): ./Custom Scenery/XGAA Alpha Custom/Earth nav data/apt.dat",
                  "12:00:02 [DEBUG] Loading addon-airport (relative): ./Custom Scenery/Regional Fields/Earth nav data/apt.dat",
                  "12:00:02 [DEBUG] Found 3 airports in Custom Scenery",
                  "12:00:02 [DEBUG] Default apt.dat location: ./Resources/default scenery/default apt dat/Earth nav data/apt.dat",
                  "12:00:02 [DEBUG] Found 5 airports",
                  "12:00:05 [INFO] Custom navdata not found at './Custom Data/earth_nav.dat'. Using default navdata.",
                  "12:00:05 [DEBUG] Found 6 navaids",
              }));
    EXPECT_EQ(timedMessages({"[ERROR]"}), std::vector<std::string>{});  // the fixture world has no broken rows

    // The searches: airports from 10 s on, navaids from 15 s on, every 10 s,
    // both around the position that the airport loop took last.
    host.runFor(3.98);
    EXPECT_TRUE(nav->getNearbyApts().empty());
    host.runFor(0.02);
    ASSERT_TRUE(waitFor([&] { return !nav->getNearbyApts().empty(); }));
    EXPECT_EQ(codes(nav->getNearbyApts()), (std::vector<std::string>{"XGAA", "XGBB"}));
    EXPECT_TRUE(nav->getNearbyNav().empty());
    host.runFor(5.0);
    ASSERT_TRUE(waitFor([&] { return !nav->getNearbyNav().empty(); }));
    EXPECT_EQ(idents(nav->getNearbyNav()), (std::vector<std::string>{"IGAA/4", "IGAA/6", "IAGA/4", "IGBB/5"}));

    // Near the antimeridian: the airport on this side only.
    placeAircraft(-16.70, 179.99);
    host.runFor(5.0);  // 20 s: the position is taken and the airports searched
    ASSERT_TRUE(waitFor([&] { return codes(nav->getNearbyApts()) == std::vector<std::string>{"XGCC"}; }));
    host.runFor(5.0);  // 25 s
    ASSERT_TRUE(waitFor([&] { return idents(nav->getNearbyNav()) == std::vector<std::string>{"IGCC/4", "IGCC/6"}; }));
    placeAircraft(-16.70, -179.99);
    host.runFor(5.0);  // 30 s
    ASSERT_TRUE(waitFor([&] { return nav->getNearbyApts().empty(); }));
}

TEST_F(EarthNavTest, StopDuringALoadDropsThePartialListAndTheNextStartLoadsAgain) {
    // The default airport file ends in one line of 64 GiB of zero bytes (a
    // sparse file: nothing on the disk). The loader reads the packs, then skips
    // that line block by block, and the stop lands while it does.
    const fs::path defaultFile = fs::path(simRoot) / navpaths::defaultAirports;
    std::stringstream original;
    original << std::ifstream(defaultFile).rdbuf();
    fs::resize_file(defaultFile, std::uintmax_t{64} << 30);

    nav->start();
    host.runFor(2.0);
    ASSERT_TRUE(waitFor([&] { return host.logContains("Default apt.dat location"); }));
    EXPECT_TRUE(SplashWindow::Instance()->loading);
    nav->stop();  // the loader sees the request at its next block; stop joins it
    // The load the loop will never collect is not shown as loading any more.
    EXPECT_FALSE(SplashWindow::Instance()->loading);
    EXPECT_EQ(timedMessages({"terminated", "Finished"}),
              std::vector<std::string>{"12:00:02 [DEBUG] Reading airport file terminated."});
    // The airports of the packs, read before the stop, went with the rest.
    EXPECT_EQ(nav->airportCount(), 0u);
    EXPECT_EQ(nav->findAirportByICAO("XGAA").icao, "");

    // The next enable loads again.
    fs::remove(defaultFile);
    std::ofstream(defaultFile) << original.str();
    host.clearLog();
    nav->start();
    host.runFor(2.0);
    ASSERT_TRUE(waitFor([&] { return nav->airportCount() == 5; }));
    host.runFor(1.0);
    EXPECT_EQ(timedMessages({"thread", "Finished", "terminated"}),
              (std::vector<std::string>{"12:00:04 [DEBUG] Starting thread: apt_loader",
                                        "12:00:05 [DEBUG] Finished loading airports"}));
    EXPECT_EQ(nav->findAirportByICAO("XGAA").runways.size(), 6u);
}

TEST_F(EarthNavTest, RestartKeepsLoadedListsAndFindsNearbyAgain) {
    placeAircraft(45.58, 10.12);
    nav->start();
    loadBothLists();
    nav->stop();

    host.clearLog();
    nav->start();
    host.runFor(15.0);
    ASSERT_TRUE(waitFor([&] { return !nav->getNearbyApts().empty() && !nav->getNearbyNav().empty(); }));
    EXPECT_EQ(timedMessages({"Starting thread", "Finished"}), std::vector<std::string>{});  // nothing loads again
    EXPECT_EQ(codes(nav->getNearbyApts()), (std::vector<std::string>{"XGAA", "XGBB"}));
    EXPECT_EQ(idents(nav->getNearbyNav()), (std::vector<std::string>{"IGAA/4", "IGAA/6", "IAGA/4", "IGBB/5"}));
}

TEST_F(EarthNavTest, NearbySearchesStartNoThreadInTheFrames) {
    placeAircraftAt(0);
    const int beforeStart = threadsStarted();
    nav->start();
    loadBothLists();
    EXPECT_GE(threadsStarted() - beforeStart, 2) << "the two loaders, counted";

    // Six positions, each searched by both loops (airports at 10, 20, ... s,
    // navaids at 15, 25, ... s): the frames wake the searches, they start no
    // thread, however often the searches run.
    const int beforeSearches = threadsStarted();
    for (int i = 0; i < 6; ++i) {
        placeAircraftAt(i % 2);
        host.runFor(10.0);
        ASSERT_TRUE(waitFor([&] { return nearbyListsShow(i % 2); })) << i;
    }
    EXPECT_EQ(threadsStarted(), beforeSearches);
}

TEST_F(EarthNavTest, StopEndsTheWaitingSearchesAndEachStartSearchesAgain) {
    // The splash window's screen runs a drawing thread of its own: built first,
    // it is not counted among the database's threads.
    SplashWindow::Instance();
    const auto databaseThreads = [running = threadsStarted() - threadsJoined()] {
        return threadsStarted() - threadsJoined() - running;
    };
    placeAircraftAt(0);
    nav->start();
    loadBothLists();
    host.runFor(9.0);  // 15 s: both searches ran and wait for the next call
    ASSERT_TRUE(waitFor([&] { return nearbyListsShow(0); }));
    nav->stop();
    EXPECT_EQ(databaseThreads(), 0) << "no thread outlives the stop";

    // Disabled and enabled again, twice: each run searches around the new position.
    for (int place : {1, 0}) {
        placeAircraftAt(place);
        nav->start();
        host.runFor(15.0);
        ASSERT_TRUE(waitFor([&] { return nearbyListsShow(place); })) << place;
        nav->stop();
        EXPECT_EQ(databaseThreads(), 0) << place;
    }
}

TEST_F(EarthNavTest, ReloadOnRequestAndLookUpByCode) {
    placeAircraft(45.495, 10.0);
    nav->start();
    loadBothLists();
    host.runFor(9.0);  // 15 s: both searches ran
    ASSERT_TRUE(waitFor([&] { return !nav->getNearbyApts().empty() && !nav->getNearbyNav().empty(); }));

    const Apt_struct alpha = nav->findAirportByICAO("XGAA");
    EXPECT_EQ(alpha.name, "Glideward Alpha Intl");
    EXPECT_EQ(alpha.runways.size(), 6u);
    for (const char* missing : {"xgaa", "XGA", "XGDD", ""}) {
        const Apt_struct none = nav->findAirportByICAO(missing);
        EXPECT_EQ(none.type, 0) << missing;
        EXPECT_EQ(none.icao, "") << missing;
        EXPECT_TRUE(none.runways.empty()) << missing;
    }

    // The debug window's reload: the lists go at the loops' next calls, which
    // load them again; the nearby lists stay until a search runs over the new ones.
    host.clearLog();
    nav->loadAptDat();
    nav->loadNavDat();
    EXPECT_EQ(nav->airportCount(), 0u);
    EXPECT_EQ(nav->findAirportByICAO("XGAA").icao, "");
    EXPECT_EQ(codes(nav->getNearbyApts()), (std::vector<std::string>{"XGAA", "XGBB"}));
    host.runFor(1.0);  // 16 s: the navaid loop, every 10 s since 6 s
    ASSERT_TRUE(waitFor([&] { return nav->navaidCount() == 6; }));
    host.runFor(1.0);
    host.runFor(6.0);  // 23 s: the airport loop, every 10 s since 3 s
    ASSERT_TRUE(waitFor([&] { return nav->airportCount() == 5; }));
    host.runFor(1.0);
    EXPECT_EQ(timedMessages({"Deleting", "Starting thread", "Finished", "Show splash"}),
              (std::vector<std::string>{
                  "12:00:15 [DEBUG] Deleting apt list",
                  "12:00:15 [DEBUG] Deleting nav list",
                  "12:00:16 [DEBUG] Starting thread: nav_loader",
                  "12:00:17 [DEBUG] Finished loading navaids",
                  "12:00:23 [DEBUG] Starting thread: apt_loader",
                  "12:00:23 [DEBUG] Show splash window (90)",
                  "12:00:24 [DEBUG] Finished loading airports",
                  "12:00:24 [DEBUG] Show splash window (4)",
              }));
    EXPECT_EQ(codes(nav->getNearbyApts()), (std::vector<std::string>{"XGAA", "XGBB"}));
}

TEST_F(EarthNavTest, NearbyListsAreCopiesSafeToReadFromAnyThread) {
    placeAircraft(45.495, 10.0);
    nav->start();
    loadBothLists();

    // Another thread (the analysis, say) reads the lists while the searches
    // replace them; each copy it gets is a whole list for one position.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            const auto airports = nav->getNearbyApts();
            const auto navaids = nav->getNearbyNav();
            const auto seen = codes(airports);
            if (!(seen.empty() || seen == std::vector<std::string>{"XGAA", "XGBB"} ||
                  seen == std::vector<std::string>{"XGCC"}))
                ++torn;
            for (const auto& n : navaids)
                if (n.icao != "XGAA" && n.icao != "XGBB" && n.icao != "XGCC") ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 6; ++i) {
        placeAircraft(i % 2 ? -16.70 : 45.495, i % 2 ? 179.99 : 10.0);
        host.runFor(10.0);
        std::this_thread::sleep_for(5ms);
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);

    // A copy belongs to its reader.
    auto mine = nav->getNearbyApts();
    const std::size_t before = nav->getNearbyApts().size();
    mine.clear();
    EXPECT_EQ(nav->getNearbyApts().size(), before);
}

TEST_F(EarthNavTest, WithoutNavigationFiles) {
    for (const char* folder : {"Custom Scenery", "Resources"}) fs::remove_all(fs::path(simRoot) / folder);
    nav->start();
    // With no airport at all the load repeats every second, the splash each time.
    for (int second = 2; second <= 8; ++second) {
        host.runFor(second == 2 ? 2.0 : 1.0);
        ASSERT_TRUE(waitFor([&] { return !nav->airportsLoading(); })) << second;
        EXPECT_EQ(timedMessages({"Found 0 airports in Custom Scenery"}).size(), static_cast<std::size_t>(second - 1));
        if (second == 5) {
            ASSERT_TRUE(waitFor([&] { return !timedMessages({"Coult not find"}).empty(); }));
        }
    }
    const auto starts = timedMessages({"Starting thread: apt_loader"});
    ASSERT_EQ(starts.size(), 7u);
    EXPECT_EQ(starts[0], "12:00:02 [DEBUG] Starting thread: apt_loader");
    EXPECT_EQ(starts[6], "12:00:08 [DEBUG] Starting thread: apt_loader");
    EXPECT_EQ(timedMessages({"Show splash window (90)"}).size(), 7u);
    // The navaid loader finds no file and is never started again.
    EXPECT_EQ(timedMessages({"nav_loader"}), std::vector<std::string>{"12:00:05 [DEBUG] Starting thread: nav_loader"});
    EXPECT_EQ(timedMessages({"Coult not find"}),
              std::vector<std::string>{"12:00:05 [ERROR] Coult not find './Resources/default data/earth_nav.dat'"});
    EXPECT_EQ(nav->navaidCount(), 0u);
    EXPECT_TRUE(nav->getNearbyApts().empty());
}

TEST_F(EarthNavTest, SplashSettingOffShowsNoSplash) {
    GeneralConfig::Instance()->showSplashScreen = false;
    nav->start();
    host.runFor(2.0);
    ASSERT_TRUE(waitFor([&] { return nav->airportCount() == 5; }));
    host.runFor(1.0);
    EXPECT_EQ(timedMessages({"plash"}), (std::vector<std::string>{"12:00:02 [DEBUG] Show splash window (no time)",
                                                                 "12:00:02 [DEBUG] Splash screen disabled",
                                                                 "12:00:03 [DEBUG] Splash screen disabled"}));
    EXPECT_FALSE(SplashWindow::Instance()->isVisible());
    EXPECT_FALSE(SplashWindow::Instance()->loading);
}

TEST_F(EarthNavTest, OnlyTheAirportLoaderFillsTheAirportList) {
    nav->start();
    loadBothLists();
    const fs::path extra = fs::path(simRoot) / "extra_apt.dat";
    std::ofstream(extra) << "I\n1100 Version\n\n1 100 0 0 XGZZ Zulu Field\n"
                         << "100 45.00 1 0 0.25 0 2 0 09 45.0 10.0 0 0 3 0 0 0 27 45.0 10.01 0 0 3 0 0 0\n99\n";
    host.clearLog();
    std::ifstream file(extra);
    nav->aptParse(file);
    Apt_struct airport;
    airport.icao = "XGYY";
    nav->aptSaveToVector(airport);
    EXPECT_EQ(nav->airportCount(), 5u);
    EXPECT_EQ(nav->findAirportByICAO("XGZZ").icao, "");
    EXPECT_EQ(nav->findAirportByICAO("XGYY").icao, "");
    EXPECT_EQ(timedMessages({"refused"}),
              (std::vector<std::string>{
                  "12:00:06 [ERROR] aptParse refused: only the airport loader fills the airport list",
                  "12:00:06 [ERROR] aptSaveToVector refused: only the airport loader fills the airport list",
              }));
}

TEST_F(EarthNavTest, StopWithoutThreadsLogsNothing) {
    nav->start();
    host.runFor(1.0);
    nav->stop();
    host.runFor(30.0);
    EXPECT_TRUE(timedMessages().empty());
}

}  // namespace
