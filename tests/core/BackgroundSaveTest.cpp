// The long-lived file writer: saves written on its one thread in the order
// asked with no thread started for them, a read that sees a save still on its
// way, a stop that writes everything asked first, and saves written at once
// while it does not run.
#include "core/BackgroundSave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "support/ThreadCounts.h"
#include "support/WriteGate.h"

namespace fs = std::filesystem;

namespace {

class BackgroundSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("gw_background_save_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        saves.useWrite(gate.writer());
    }
    void TearDown() override {
        gate.open();
        saves.stop();
        fs::remove_all(folder);
    }
    std::string file(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
    gwtest::WriteGate gate;
    gw::BackgroundSave saves;
};

TEST_F(BackgroundSaveTest, SavesLandInTheOrderAskedOnTheOneWriterAndStartNoThread) {
    saves.start();
    const int threadsBefore = threadsStartedHere();
    std::vector<std::string> asked;
    for (int i = 0; i < 30; ++i) {
        const std::string path = file(i % 3 == 0 ? "a.gwcfg" : "b.gwcfg");
        const std::string text = "save " + std::to_string(i);
        saves.save(path, text);
        asked.push_back(path + " " + text);
    }
    EXPECT_EQ(threadsStartedHere(), threadsBefore) << "a save starts no thread";
    saves.finish();

    const std::vector<gwtest::WriteGate::Write> writes = gate.writes();
    std::vector<std::string> written;
    for (const auto& write : writes) {
        written.push_back(write.path + " " + write.text);
        EXPECT_EQ(write.thread, writes[0].thread);
    }
    EXPECT_EQ(written, asked);
    EXPECT_NE(writes[0].thread, std::this_thread::get_id());
    EXPECT_EQ(readFile(file("a.gwcfg")), "save 27");
    EXPECT_EQ(readFile(file("b.gwcfg")), "save 29");
}

TEST_F(BackgroundSaveTest, AReadFindsTheNewestSaveStillOnItsWay) {
    const std::string path = file("p.gwcfg");
    writeFile(path, "on the disk");
    saves.start();
    gate.close();
    saves.save(path, "first");
    ASSERT_TRUE(gate.waitForWrites(1));  // being written
    saves.save(path, "second");          // waiting behind it
    EXPECT_EQ(saves.textOnItsWay(path), "second");
    EXPECT_EQ(saves.textOnItsWay(file("other.gwcfg")), std::nullopt);
    EXPECT_EQ(readFile(path), "on the disk");

    gate.open();
    saves.finish();
    EXPECT_EQ(saves.textOnItsWay(path), std::nullopt) << "on the disk now";
    EXPECT_EQ(readFile(path), "second");
}

TEST_F(BackgroundSaveTest, AStopWritesEverySaveAskedAndASaveWithoutTheWriterIsWrittenAtOnce) {
    saves.start();
    gate.close();
    for (const char* text : {"one", "two", "three"}) saves.save(file("p.gwcfg"), text);
    ASSERT_TRUE(gate.waitForWrites(1));
    // The stop waits for the held write and the two behind it, however
    // late the gate opens.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    saves.stop();
    opener.join();
    EXPECT_EQ(gate.writes().size(), 3u);
    EXPECT_EQ(readFile(file("p.gwcfg")), "three");
    EXPECT_EQ(saves.textOnItsWay(file("p.gwcfg")), std::nullopt);

    // Not running: written on the caller's thread before save() returns.
    saves.save(file("p.gwcfg"), "four");
    EXPECT_EQ(readFile(file("p.gwcfg")), "four");
    EXPECT_EQ(gate.writes().back().thread, std::this_thread::get_id());

    // Started again, it writes again.
    saves.start();
    saves.save(file("p.gwcfg"), "five");
    saves.finish();
    EXPECT_EQ(readFile(file("p.gwcfg")), "five");
    EXPECT_NE(gate.writes().back().thread, std::this_thread::get_id());
}

}  // namespace
