// The plug-in's input files: only regular files are read, whole, up to a size;
// anything else in a file's place is refused at once, never waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/InputFile.h"

namespace fs = std::filesystem;

namespace {

class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("gw_input_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    fs::path dir;
};

}  // namespace

TEST_F(InputFileTest, EachKindOfEntryIsReadOrRefused) {
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        gw::InputKind kind;
        std::string content;  // read in full; else the start of the refusal
        bool read;
    };
    const Case cases[] = {
        {"regular file", [&] { return write("a.cfg", std::string("{}\0x", 4)); }, gw::InputKind::Regular,
         std::string("{}\0x", 4), true},
        {"empty file", [&] { return write("empty.cfg", ""); }, gw::InputKind::Regular, "", true},
        {"link to a regular file",
         [&] {
             fs::create_symlink(write("target.cfg", "linked"), dir / "link.cfg");
             return dir / "link.cfg";
         },
         gw::InputKind::Regular, "linked", true},
        {"missing", [&] { return dir / "missing.cfg"; }, gw::InputKind::Missing, "Cannot open", false},
        {"link to nothing",
         [&] {
             fs::create_symlink(dir / "nowhere", dir / "dangling.cfg");
             return dir / "dangling.cfg";
         },
         gw::InputKind::Missing, "Cannot open", false},
        {"FIFO",
         [&] {
             EXPECT_EQ(::mkfifo((dir / "fifo.cfg").c_str(), 0644), 0);
             return dir / "fifo.cfg";
         },
         gw::InputKind::Other, "Not a regular file", false},
        {"link to a device",
         [&] {
             fs::create_symlink("/dev/zero", dir / "zero.cfg");
             return dir / "zero.cfg";
         },
         gw::InputKind::Other, "Not a regular file", false},
        {"folder",
         [&] {
             fs::create_directory(dir / "folder.cfg");
             return dir / "folder.cfg";
         },
         gw::InputKind::Other, "Not a regular file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.make();
        EXPECT_EQ(gw::inputKind(path), c.kind);
        if (c.read) {
            EXPECT_EQ(gw::readInputFile(path), c.content);
            continue;
        }
        try {
            gw::readInputFile(path);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(c.content, 0), 0u) << what;
            EXPECT_NE(what.find(path.string()), std::string::npos) << what;
        }
    }
}

TEST_F(InputFileTest, ADocumentIsReadUpToItsLimit) {
    const fs::path file = write("big.cfg", std::string(1000, 'x'));
    EXPECT_EQ(gw::readInputFile(file, 1000).size(), 1000u);
    EXPECT_THROW(gw::readInputFile(file, 999), std::runtime_error);
    EXPECT_EQ(gw::kMaxDocumentBytes, 16u << 20);
}
