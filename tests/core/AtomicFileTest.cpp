/*
 * Tests for the gw file helpers. `writeFileAtomically` replaces a file's contents without leaving
 * extra files, `isWriteProtected` reports a read-only file, and `moveAsideWithoutReplacing` and
 * `copyAsideWithoutReplacing` put a file under a free numbered name beside it. Each test runs in
 * its own fresh temporary folder. It checks the returned `ok`, `error`, `movedTo` and `keptBefore`
 * fields against what is actually left in the folder. Symbolic links are followed to their target
 * and are themselves kept. Missing folders, link loops and files that are not regular are reported
 * as failures, and nothing is written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/AtomicFile.h"

namespace fs = std::filesystem;

namespace {
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name make the folder unique, so parallel runs and separate tests
        // never share files. The `remove_all` below clears whatever an interrupted earlier run
        // left behind.
        dir = fs::temp_directory_path() /
              ("gw_atomic_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Owner permissions are added back to the folder first, so `remove_all` can list and
        // unlink its entries even if the folder's bits were narrowed.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    // Returns the file's whole contents as one string, so tests can compare exact text.
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};
}  // namespace

TEST_F(AtomicFileTest, CreatesAndReplacesWithoutLeftovers) {
    const fs::path file = dir / "general.cfg";
    ASSERT_TRUE(gw::writeFileAtomically(file.string(), "first").ok);
    EXPECT_EQ(read(file), "first");
    ASSERT_TRUE(gw::writeFileAtomically(file.string(), "second, longer").ok);
    EXPECT_EQ(read(file), "second, longer");
    // Only one entry remains after two writes, so no temporary or backup file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, LeavesAWriteProtectedFileAlone) {
    const fs::path file = dir / "locked.gwcfg";
    std::ofstream(file) << "pilot's rules";
    // The file is made readable only. The write must fail, name the file in its error and keep the
    // old contents.
    fs::permissions(file, fs::perms::owner_read);
    const auto result = gw::writeFileAtomically(file.string(), "replacement");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("locked.gwcfg"), std::string::npos) << result.error;
    EXPECT_EQ(read(file), "pilot's rules");
}

TEST_F(AtomicFileTest, ReplacesTheTargetOfASymbolicLink) {
    const fs::path real = dir / "real.cfg";
    const fs::path link = dir / "link.cfg";
    std::ofstream(real) << "old";
    fs::create_symlink(real, link);
    ASSERT_TRUE(gw::writeFileAtomically(link.string(), "new").ok);
    // The link is still a link afterwards: the new contents went to the target rather than
    // replacing the link with a regular file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(real), "new");
}

TEST_F(AtomicFileTest, ReportsAMissingFolder) {
    const auto result = gw::writeFileAtomically((dir / "missing" / "x.cfg").string(), "x");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
}

TEST_F(AtomicFileTest, WritesThroughALinkWhoseTargetDoesNotExistYet) {
    const fs::path real = dir / "real.cfg";
    const fs::path link = dir / "link.cfg";
    // The relative link target is resolved against the link's own folder, and the missing target
    // is created there.
    fs::create_symlink("real.cfg", link);  // relative, as a pilot's ln -s makes it
    ASSERT_TRUE(gw::writeFileAtomically(link.string(), "new").ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(real), "new");
}

TEST_F(AtomicFileTest, ALinkLoopIsReportedAndNothingIsWritten) {
    fs::create_symlink("b.cfg", dir / "a.cfg");
    fs::create_symlink("a.cfg", dir / "b.cfg");
    const auto result = gw::writeFileAtomically((dir / "a.cfg").string(), "x");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("a.cfg"), std::string::npos) << result.error;
    // The folder still holds just the two links, so the failed write left no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(AtomicFileTest, WriteProtectionIsJudgedAtTheLinksTarget) {
    const fs::path real = dir / "real.cfg";
    const fs::path link = dir / "link.cfg";
    std::ofstream(real) << "locked";
    fs::create_symlink(real, link);
    // The check follows the link to its target. A missing file counts as not protected.
    EXPECT_FALSE(gw::isWriteProtected(link.string()));
    fs::permissions(real, fs::perms::owner_read);
    EXPECT_TRUE(gw::isWriteProtected(real.string()));
    EXPECT_TRUE(gw::isWriteProtected(link.string()));
    EXPECT_FALSE(gw::isWriteProtected((dir / "missing.cfg").string()));
}

TEST_F(AtomicFileTest, MovingAsideNeverReplacesAnExistingFile) {
    const fs::path file = dir / "general.cfg";
    // The bare suffix and `.1` are already taken, so counting goes on to the first free number,
    // `.2`, and neither existing file is overwritten.
    std::ofstream(dir / "general.cfg.unreadable") << "first";
    std::ofstream(dir / "general.cfg.unreadable.1") << "second";
    std::ofstream(file) << "third";
    const gw::MoveResult moved = gw::moveAsideWithoutReplacing(file.string(), ".unreadable");
    ASSERT_TRUE(moved.ok) << moved.error;
    EXPECT_EQ(moved.movedTo, (dir / "general.cfg.unreadable.2").string());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read(dir / "general.cfg.unreadable"), "first");
    EXPECT_EQ(read(dir / "general.cfg.unreadable.1"), "second");
    EXPECT_EQ(read(dir / "general.cfg.unreadable.2"), "third");
}

TEST_F(AtomicFileTest, MovingAsideThroughALinkMovesItsTargetAndKeepsTheLink) {
    fs::create_directories(dir / "elsewhere");
    const fs::path real = dir / "elsewhere" / "general.cfg";
    const fs::path link = dir / "general.cfg";
    std::ofstream(real) << "pilot's";
    fs::create_symlink(real, link);
    const gw::MoveResult moved = gw::moveAsideWithoutReplacing(link.string(), ".unreadable");
    ASSERT_TRUE(moved.ok) << moved.error;
    // The aside name is built next to the link's target in `elsewhere`, not next to the link.
    EXPECT_EQ(moved.movedTo, real.string() + ".unreadable");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(moved.movedTo), "pilot's");
}

TEST_F(AtomicFileTest, MovingAsideAMissingFileFailsWithItsName) {
    const gw::MoveResult moved =
        gw::moveAsideWithoutReplacing((dir / "missing.cfg").string(), ".unreadable");
    EXPECT_FALSE(moved.ok);
    EXPECT_NE(moved.error.find("missing.cfg"), std::string::npos) << moved.error;
    // The failure creates nothing in the folder.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(AtomicFileTest, ACopyAsideNeverReplacesAnExistingFile) {
    const fs::path file = dir / "A320_by_Abcde.gwcfg";
    std::ofstream(file) << "current";
    std::ofstream(dir / "A320_by_Abcde.gwcfg.rejected") << "first";
    // The third argument is the text written into the copy; the original file keeps "current".
    // With `.rejected` taken, the copies land at `.1` and then `.2`.
    const gw::MoveResult first = gw::copyAsideWithoutReplacing(file.string(), ".rejected", "second");
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.movedTo, file.string() + ".rejected.1");
    const gw::MoveResult second = gw::copyAsideWithoutReplacing(file.string(), ".rejected", "third");
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(second.movedTo, file.string() + ".rejected.2");
    EXPECT_EQ(read(file), "current");
    EXPECT_EQ(read(dir / "A320_by_Abcde.gwcfg.rejected"), "first");
    EXPECT_EQ(read(dir / "A320_by_Abcde.gwcfg.rejected.1"), "second");
    EXPECT_EQ(read(dir / "A320_by_Abcde.gwcfg.rejected.2"), "third");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
}

TEST_F(AtomicFileTest, ACopyAsideIntoAMissingFolderFailsWithItsName) {
    const gw::MoveResult copied =
        gw::copyAsideWithoutReplacing((dir / "missing" / "x.gwcfg").string(), ".rejected", "x");
    EXPECT_FALSE(copied.ok);
    EXPECT_NE(copied.error.find("x.gwcfg"), std::string::npos) << copied.error;
    EXPECT_TRUE(fs::is_empty(dir));
}

// A copy whose text matches an existing numbered copy is not written again: that copy's name comes
// back with `keptBefore` true.
TEST_F(AtomicFileTest, ACopyAsideIsNotMadeAgainWhileAnIdenticalOneExists) {
    const std::string file = (dir / "A320_by_Abcde.gwcfg").string();
    // Names that only look like copies beside it do not count.
    std::ofstream(file + ".rejectedA") << "locked";
    std::ofstream(file + ".rejected.1x") << "locked";
    struct Step {
        const char* content;
        std::string copy;  // where it is kept
        bool keptBefore;
    };
    // Trace: "locked" creates `.rejected`, repeating it finds that copy, "other" takes `.1`, both
    // then match their copies, and "locke" differs from both, so it takes `.2`.
    const Step steps[] = {
        {"locked", file + ".rejected", false},   {"locked", file + ".rejected", true},
        {"other", file + ".rejected.1", false},  {"locked", file + ".rejected", true},
        {"other", file + ".rejected.1", true},   {"locke", file + ".rejected.2", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.content);
        const gw::MoveResult copied = gw::copyAsideWithoutReplacing(file, ".rejected", step.content);
        ASSERT_TRUE(copied.ok) << copied.error;
        EXPECT_EQ(copied.movedTo, step.copy);
        EXPECT_EQ(copied.keptBefore, step.keptBefore);
        EXPECT_EQ(read(step.copy), step.content);
    }
    // Five entries: the two look-alike names plus three copies. The file itself was never created.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5);

    // Once the pilot removed the copy, the next one is made again.
    fs::remove(file + ".rejected");
    // With `.rejected` gone, that bare name is free again. The copy is written there anew and
    // `keptBefore` is false.
    const gw::MoveResult again = gw::copyAsideWithoutReplacing(file, ".rejected", "locked");
    EXPECT_FALSE(again.keptBefore);
    EXPECT_EQ(read(file + ".rejected"), "locked");
}

TEST_F(AtomicFileTest, OnlyARegularFileIsReplacedOrMovedAside) {
    // A FIFO, a link to it and a directory: both the write and the move must refuse each one with
    // the "Not a regular file" prefix.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    fs::create_symlink(dir / "fifo", dir / "link-to-fifo.cfg");
    fs::create_directory(dir / "folder.cfg");
    for (const char* name : {"fifo", "link-to-fifo.cfg", "folder.cfg"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        const gw::WriteResult written = gw::writeFileAtomically(path, "settings");
        EXPECT_FALSE(written.ok);
        EXPECT_EQ(written.error.rfind("Not a regular file, left unchanged: ", 0), 0u) << written.error;
        const gw::MoveResult moved = gw::moveAsideWithoutReplacing(path, ".unreadable");
        EXPECT_FALSE(moved.ok);
        EXPECT_EQ(moved.error.rfind("Not a regular file, left unchanged: ", 0), 0u) << moved.error;
    }
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_symlink(dir / "link-to-fifo.cfg"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.cfg"));
    // Three entries remain, all still of their original kinds, so neither call replaced or moved
    // anything.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}
