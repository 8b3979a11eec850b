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
        dir = fs::temp_directory_path() /
              ("gw_atomic_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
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
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, LeavesAWriteProtectedFileAlone) {
    const fs::path file = dir / "locked.gwcfg";
    std::ofstream(file) << "pilot's rules";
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
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(real), "new");
}

TEST_F(AtomicFileTest, ReportsAMissingFolder) {
    const auto result = gw::writeFileAtomically((dir / "missing" / "x.cfg").string(), "x");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
}
