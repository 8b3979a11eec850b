// The real plug-in in simulator folders that a pilot's disk or a downloaded
// file could hold: documents nested beyond reason, FIFOs and devices where
// files belong, rows with numbers that are not numbers, a locked profile the
// plug-in rejects. Each row states its log line, that the simulator's thread
// never waits long, and that every file is byte-identical afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "PluginTestSupport.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kSettings = "Output/preferences/Glideward/general.cfg";
const std::string kProfile = "Output/preferences/Glideward/aircraftConfigs/A320_by_Abcde.gwcfg";
const std::string kPackAirports = "Custom Scenery/XGAA Alpha Custom/Earth nav data/apt.dat";
const std::string kDefaultAirports = "Resources/default scenery/default apt dat/Earth nav data/apt.dat";
const std::string kNavaids = "Resources/default data/earth_nav.dat";

// Longer than this, a call on the simulator's thread counts as a hang: the
// faults this guards against blocked it for a minute or for good.
constexpr auto kLongWait = std::chrono::seconds(GW_HANG_SECONDS);

std::string nested(int levels, const std::string& inner = "1") {
    return std::string(static_cast<std::size_t>(levels), '[') + inner +
           std::string(static_cast<std::size_t>(levels), ']');
}

std::string nestedObjects(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{\"a\": ";
    return text + "1" + std::string(static_cast<std::size_t>(levels), '}');
}

void makeFifo(const std::string& file) {
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0) << file;
}

void linkTo(const std::string& file, const std::string& target) {
    fs::remove(file);
    fs::create_symlink(target, file);
}

// Puts `row` into a text file right after the first line that begins with `after`.
void insertAfter(const std::string& file, const std::string& after, const std::string& row) {
    std::string text = readFile(file);
    const std::size_t at = text.find('\n', text.find(after));
    ASSERT_NE(at, std::string::npos) << after;
    text.insert(at + 1, row + "\r\n");
    writeFile(file, text);
}

// Every entry below the simulator's folder: its kind, and the bytes of a file
// or the target of a link. Nothing but regular files is ever opened.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path& root) {
    Snapshot entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), root).string();
        if (name == "Log.txt") continue;
        const fs::file_status status = it->symlink_status();
        switch (status.type()) {
            case fs::file_type::regular: entries[name] = "file:" + readFile(it->path()); break;
            case fs::file_type::symlink: entries[name] = "link:" + fs::read_symlink(it->path()).string(); break;
            case fs::file_type::fifo: entries[name] = "fifo"; break;
            case fs::file_type::directory: entries[name] = "folder"; break;
            default: entries[name] = "other"; break;
        }
    }
    return entries;
}

// A reader that waited on a FIFO would block the test for good. Once the wait
// is long overdue this opens each FIFO's other end, so that such a fault fails
// the test on its time instead of hanging it.
class FifoRelease {
public:
    explicit FifoRelease(std::vector<std::string> fifos)
        : thread([this, fifos = std::move(fifos)] {
              const auto due = Clock::now() + 3 * kLongWait;
              while (!done) {
                  if (Clock::now() > due)
                      for (const std::string& fifo : fifos) {
                          const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                          if (fd >= 0) ::close(fd);
                      }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~FifoRelease() {
        done = true;
        thread.join();
    }

private:
    std::atomic<bool> done{false};
    std::thread thread;
};

struct HostileCase {
    const char* name;
    std::function<void()> prepare;      // runs in the simulator's folder
    std::vector<std::string> fifos;     // FIFOs the row made
    std::vector<std::string> logs;      // each logged at least once
    std::vector<std::string> newFiles;  // all the plug-in may add
    bool detectsRunway;                 // XGAA 27R and its localizer are found
    int sessions = 1;                   // enable and disable this often
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

const std::string kLoadFailure = "[ERROR] Could not load file (./";
const std::string kNotRegular = "Not a regular file";

std::vector<HostileCase> hostileCases() {
    return {
        {"SettingsNested50000Levels",
         [] { writeFile(kSettings, "{\"dev_mode\": " + nested(50000) + "}"); },
         {},
         {kLoadFailure + kSettings + ") : ", "nested deeper than 64 levels"},
         {},
         true},
        {"ProfileValueNested20000LevelsThenAnotherKey",
         [] { writeFile(kProfile, "{\"x\": " + nested(20000) + ", \"enabled\": true}"); },
         {},
         {kLoadFailure + kProfile + ") : ", "nested deeper than 64 levels"},
         {},
         true},
        {"ProfileSpeedNested20000Levels",
         [] { writeFile(kProfile, "{\"speed\": {\"taxi\": 12, \"x\": " + nestedObjects(20000) + "}}"); },
         {},
         {kLoadFailure + kProfile + ") : ", "nested deeper than 64 levels"},
         {},
         true},
        {"SettingsFifo", [] { makeFifo(kSettings); }, {kSettings},
         {kLoadFailure + kSettings + ") : " + kNotRegular}, {}, true},
        {"ProfileFifo", [] { makeFifo(kProfile); }, {kProfile},
         {kLoadFailure + kProfile + ") : " + kNotRegular}, {}, true},
        {"SettingsFolder", [] { fs::remove(kSettings); fs::create_directory(kSettings); }, {},
         {kLoadFailure + kSettings + ") : " + kNotRegular}, {}, true},
        {"SettingsLinkedToDevZero", [] { linkTo(kSettings, "/dev/zero"); }, {},
         {kLoadFailure + kSettings + ") : " + kNotRegular}, {}, true},
        {"ProfileLinkedToDevZero", [] { linkTo(kProfile, "/dev/zero"); }, {},
         {kLoadFailure + kProfile + ") : " + kNotRegular}, {}, true},
        {"PackAirportsFifo", [] { makeFifo(kPackAirports); }, {kPackAirports},
         {"[ERROR] " + kNotRegular + ", skipped: ./" + kPackAirports, "Finished loading airports"}, {},
         false},
        {"DefaultAirportsFifo", [] { makeFifo(kDefaultAirports); }, {kDefaultAirports},
         {"[ERROR] " + kNotRegular + ", skipped: ./" + kDefaultAirports, "Finished loading airports"},
         {}, true},
        {"NavaidsFifo", [] { makeFifo(kNavaids); }, {kNavaids},
         {"[ERROR] " + kNotRegular + ", skipped: ./" + kNavaids}, {}, false},
        {"PackAirportsLinkedToDevZero", [] { linkTo(kPackAirports, "/dev/zero"); }, {},
         {"[ERROR] " + kNotRegular + ", skipped: ./" + kPackAirports, "Finished loading airports"}, {},
         false},
        {"AirportLineLongerThanOneMebibyte",
         [] { insertAfter(kPackAirports, "1302 country", "1302 note " + std::string(1500000, 'x')); },
         {},
         {"[ERROR] Skipped line 7 of ./" + kPackAirports + ": longer than 1048576 bytes"},
         {},
         true},
        // An airport lies where its first runway lies: a broken first row must
        // not take every runway of XGAA with it.
        {"RunwayRowsWithNumbersThatAreNoNumbers",
         [] {
             insertAfter(kPackAirports, "1302 icao_code",
                         "100 45.00 1 0 0.25 1 2 1 09X nan 9.98 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0\r\n"
                         "100 45.00 1 0 0.25 1 2 1 09X 45.50 inf 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0\r\n"
                         "100 45.00 1 0 0.25 1 2 1 09X 91 9.98 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0\r\n"
                         "100 45.00 1 0 0.25 1 2 1 09X 45.50 9.98 0 0 3 0 0 1 27X 1e308 10.02 0 0 3 2 1 0\r\n"
                         "100 nan 1 0 0.25 1 2 1 09X 45.50 9.98 0 0 3 0 0 1 27X 45.49 10.02 0 0 3 2 1 0");
         },
         {},
         {"[ERROR] Skipped the row at line 10 of ./" + kPackAirports,
          "[ERROR] Skipped the row at line 11 of ./" + kPackAirports,
          "[ERROR] Skipped the row at line 12 of ./" + kPackAirports,
          "[ERROR] Skipped the row at line 13 of ./" + kPackAirports,
          "[ERROR] Skipped the row at line 14 of ./" + kPackAirports},
         {},
         true},
        // The last localizer tuned is published: the 09L one, after the 27R one.
        {"LocalizerRowWithANanCourse",
         [] {
             std::string text = readFile(kNavaids);
             const std::size_t at = text.find("32852.000 IAGA");
             ASSERT_NE(at, std::string::npos);
             text.replace(at, 9, "nan");
             writeFile(kNavaids, text);
         },
         {},
         {"[ERROR] Skipped the row at line 6 of ./" + kNavaids},
         {},
         true},
        {"ReadOnlyProfileThatIsRejected",
         [] {
             writeFile(kProfile, R"({"speed": 25})");
             fs::permissions(kProfile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         {},
         {"[ERROR] Rejected aircraft profile kept as ./" + kProfile + ".rejected",
          "[ERROR] Could not save file (./" + kProfile + ") : File is write-protected",
          "[ERROR] Rejected aircraft profile already kept as ./" + kProfile + ".rejected"},
         {kProfile + ".rejected"},
         true,
         2},
    };
}

class HostileFiles : public PluginTest, public ::testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        fs::copy(fs::path(GW_FIXTURES_DIR) / "sim", simRoot,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories("Output/preferences/Glideward/aircraftConfigs");
        writeFile(kSettings, R"({"online_mode": false, "userID": "2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f"})");
        writeFile(kProfile, R"({"acf": {"icao": "A320", "author": "Abcdefgh"}, "speed": {"taxi": 12},
                                "autoUpdate": false, "checkHeights": [], "requirementGroups": []})");
        // Rolling on XGAA 27R, 700 m past its threshold, NAV1 on its ILS.
        const double f = 700.0 / 3200.0;
        host.setText("sim/aircraft/view/acf_ICAO", "A320");
        host.setText("sim/aircraft/view/acf_author", "Abcdefgh");
        host.set("sim/flightmodel/position/latitude", 45.49898831 + f * (45.50000000 - 45.49898831));
        host.set("sim/flightmodel/position/longitude", 10.02103276 + f * (9.98000000 - 10.02103276));
        host.set("sim/flightmodel/position/elevation", 100);
        host.set("sim/flightmodel/position/groundspeed", 30);
        host.set("sim/cockpit2/gauges/indicators/ground_track_mag_pilot", 272.03 + 3);
        host.set("sim/flightmodel/position/magnetic_variation", 3);
        host.set("sim/flightmodel/position/true_psi", 272.03);
        host.set("sim/cockpit/radios/nav1_freq_hz", 11030);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(kProfile, fs::perms::owner_write, fs::perm_options::add, ec);
        PluginTest::TearDown();
    }

    // Runs a call on the simulator's thread and keeps the longest it took.
    template <typename Call>
    void timed(Call call) {
        const auto start = Clock::now();
        call();
        longest = std::max(longest, Clock::now() - start);
    }

    // Simulated seconds, frame by frame, giving the loader threads real time.
    void run(double seconds) {
        const int frames = static_cast<int>(seconds / 0.02 + 0.5);
        for (int i = 0; i < frames; ++i) {
            timed([&] { host.runFrames(1); });
            if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Lists loaded once stay loaded across sessions.
    bool loaded() const {
        return count("Finished loading airports") >= 1 && count("Finished loading navaids") >= 1;
    }

    bool detected() const {
        return !host.getText("kelvo/glideward/live/runway/name").empty() &&
               !host.getText("kelvo/glideward/live/app/loc/ident").empty();
    }

    Clock::duration longest{};
};

TEST_P(HostileFiles, AreLoggedSkippedAndLeftAsTheyAre) {
    const HostileCase& c = GetParam();
    c.prepare();
    const Snapshot before = snapshot(simRoot);
    FifoRelease release(c.fifos);

    simhost::Plugin plugin = loadStarted();
    for (int session = 0; session < c.sessions; ++session) {
        timed([&] { EXPECT_TRUE(plugin.enable()); });
        run(20.0);
        for (int second = 0; second < 60 && !(loaded() && (!c.detectsRunway || detected())); ++second)
            run(1.0);
        if (c.detectsRunway) {
            EXPECT_EQ(host.getText("kelvo/glideward/live/runway/name"), "27R");
            EXPECT_EQ(host.getText("kelvo/glideward/live/app/loc/ident"), "IGAA");
        }
        timed([&] { plugin.disable(); });
    }
    timed([&] { plugin.stop(); });
    EXPECT_TRUE(plugin.unload().empty());

    EXPECT_LT(longest, Clock::duration(kLongWait))
        << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
    for (const std::string& line : c.logs) EXPECT_GE(count(line), 1) << line;
    EXPECT_EQ(count("Exception in"), 0);

    const Snapshot after = snapshot(simRoot);
    for (const auto& [name, entry] : before) {
        const auto it = after.find(name);
        ASSERT_NE(it, after.end()) << name << " is gone";
        EXPECT_TRUE(it->second == entry) << name << " changed";
    }
    std::vector<std::string> added;
    for (const auto& [name, entry] : after)
        if (before.count(name) == 0) added.push_back(name);
    EXPECT_EQ(added, c.newFiles);
}

INSTANTIATE_TEST_SUITE_P(Plugin, HostileFiles, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
