// Which files of a reports folder count as report files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "LogWatch.h"
#include "Unprivileged.h"
#include "analysis/ReportFolder.h"
#include "navdata/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// getAllFiles makes no promise about order, so names are sorted before comparing.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Only names whose extension is exactly ".report", case-sensitive and with nothing after it, are
// kept, and only if they lead to a regular file. That keeps a.report, h..report and k.report (a
// link to a regular file). A folder, a broken link, a link to a folder, a FIFO, names ending in
// ".report " or ".REPORT", and the bare ".report" are dropped.
TEST(ReportFolderTest, KeepsRegularFilesWithExactlyTheExtension) {
    TempFolder folder;
    for (const char* name : {"a.report", "b.REPORT", "c.report.bak", ".report", "d.reports", "e.rep",
                             "f.Report", "g.report ", "noextension", "h..report"})
        folder.write(name, "{}");
    // Files in subfolders are not listed: the search does not descend.
    folder.write("sub/i.report", "{}");
    fs::create_directory(folder.path() / "j.report");                     // a folder
    fs::create_symlink(folder.path() / "a.report", folder.path() / "k.report");  // a link to a file
    fs::create_symlink(folder.path() / "gone", folder.path() / "l.report");      // a broken link
    fs::create_symlink(folder.path() / "sub", folder.path() / "m.report");       // a link to a folder
    ::mkfifo((folder.path() / "n.report").c_str(), 0644);

    EXPECT_EQ(sorted(getAllFiles(folder.path(), ".report")),
              (std::vector<std::string>{"a.report", "h..report", "k.report"}));
    // The path may end in a separator, as the reports folder's text does.
    EXPECT_EQ(sorted(getAllFiles(folder.path().string() + "/", ".report")).size(), 3u);
}

// A missing path, or a path naming a file instead of a folder, gives an empty list and logs
// nothing.
TEST(ReportFolderTest, NoFolderGivesNoFiles) {
    TempFolder folder;
    const fs::path file = folder.write("a.report", "{}");
    LogWatch log;
    EXPECT_TRUE(getAllFiles(folder.path() / "missing", ".report").empty());
    EXPECT_TRUE(getAllFiles(file, ".report").empty());
    EXPECT_TRUE(log.lines().empty()) << log.dump();
}

TEST(ReportFolderTest, FolderThatCannotBeReadIsLoggedAndGivesNoFiles) {
    TempFolder folder;
    folder.write("reports/a.report", "{}");
    // The folder keeps write and search permission but loses read, so it cannot be listed.
    fs::permissions(folder.path() / "reports", fs::perms::owner_write | fs::perms::owner_exec);
    LogWatch log;
    std::vector<std::string> names;
    {
        // The listing runs only inside the Unprivileged scope; permissions are restored afterwards
        // so TempFolder can delete the folder.
        Unprivileged user;
        names = getAllFiles(folder.path() / "reports", ".report");
    }
    fs::permissions(folder.path() / "reports", fs::perms::owner_all);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(log.contains("[ERROR] Could not read the folder " + (folder.path() / "reports").string()))
        << log.dump();
}

}  // namespace
