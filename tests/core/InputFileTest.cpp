// What a path names, told without opening it: only regular files (and links
// to them) are inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/InputFile.h"
#include "navdata/TempFolder.h"

namespace fs = std::filesystem;

// Each entry is made in a fresh temporary folder and then classified. Links are followed: a link
// to a file is Regular, a link to nothing is Missing, and a link to a device is Other.
TEST(InputFileTest, EachKindOfEntryIsToldApart) {
    TempFolder folder;
    const fs::path dir = folder.path();
    struct Case {
        const char* name;
        // The entry is built only when make is called, inside the loop, just before it is
        // classified.
        std::function<fs::path()> make;
        gw::InputKind kind;
    };
    const Case cases[] = {
        {"regular file", [&] { return folder.write("a.cfg", "{}"); }, gw::InputKind::Regular},
        {"link to a regular file",
         [&] {
             fs::create_symlink(folder.write("target.cfg", "linked"), dir / "link.cfg");
             return dir / "link.cfg";
         },
         gw::InputKind::Regular},
        {"missing", [&] { return dir / "missing.cfg"; }, gw::InputKind::Missing},
        {"link to nothing",
         [&] {
             // The link's target is never created, so following the link finds nothing and the
             // entry counts as Missing, not Other.
             fs::create_symlink(dir / "nowhere", dir / "dangling.cfg");
             return dir / "dangling.cfg";
         },
         gw::InputKind::Missing},
        {"FIFO",
         [&] {
             // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning
             // void and this lambda returns a path.
             EXPECT_EQ(::mkfifo((dir / "fifo.cfg").c_str(), 0644), 0);
             return dir / "fifo.cfg";
         },
         gw::InputKind::Other},
        {"link to a device",
         [&] {
             // A link to a device is followed to a non-regular file, so it is Other and not
             // Regular.
             fs::create_symlink("/dev/zero", dir / "zero.cfg");
             return dir / "zero.cfg";
         },
         gw::InputKind::Other},
        {"folder",
         [&] {
             fs::create_directory(dir / "folder.cfg");
             return dir / "folder.cfg";
         },
         gw::InputKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gw::inputKind(c.make()), c.kind);
    }
}
