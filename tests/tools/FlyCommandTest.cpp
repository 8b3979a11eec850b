// The fly command refuses bad input with a clear message and a non-zero exit,
// and writes nothing: not the output folder, not in the simulator folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

Outcome runFly(const std::string& arguments, const fs::path& cwd) {
    const std::string command = "cd '" + cwd.string() + "' && '" GW_FLY "' " + arguments + " 2>&1";
    Outcome outcome;
    std::FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 512> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe)) outcome.output += buffer.data();
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Every file below a folder, as relative paths.
std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) files.insert(entry.path().lexically_relative(folder).string());
    return files;
}

class FlyCommand : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/glideward-fly-cli-XXXXXX";
        work = mkdtemp(pattern);
        simRoot = work / "sim";
        fs::copy(GW_FIXTURES_DIR "/sim", simRoot, fs::copy_options::recursive);
        fs::create_directories(work / "cwd");
        before = filesBelow(work);
    }
    void TearDown() override { fs::remove_all(work); }

    void expectRefused(const std::string& arguments, const std::string& message) {
        const Outcome o = runFly("--sim-root '" + simRoot.string() + "' --out '" + (work / "out").string() + "' " +
                                     arguments,
                                 work / "cwd");
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_NE(o.output.find(message), std::string::npos) << o.output;
        EXPECT_EQ(filesBelow(work), before) << arguments;
    }

    fs::path work, simRoot;
    std::set<std::string> before;
};

}  // namespace

TEST_F(FlyCommand, RefusesBadInputWithoutWritingAnything) {
    expectRefused("--airport XZZZ", "unknown airport XZZZ");
    expectRefused("--runway 36", "unknown runway 36 at XGAA (runways: 09L 27R 09R 27L 14 32)");
    expectRefused("--runway 09R", "runway 09R at XGAA has no ILS");
    expectRefused("--airport XGBB --runway 22", "runway 22 at XGBB has no ILS");  // a localizer alone
    expectRefused("--scenario loop", "unknown scenario loop");
    expectRefused("--dt 0", "--dt needs a frame time");
    expectRefused("--seed -3", "--seed needs a whole number");
    expectRefused("--wind 20", "unknown option --wind");
    expectRefused("--plugin /nonexistent/Glideward.xpl", "no plug-in file at /nonexistent/Glideward.xpl");
}

TEST_F(FlyCommand, RefusesAFolderWithoutNavigationFiles) {
    fs::remove_all(simRoot / "Resources");
    fs::remove_all(simRoot / "Custom Scenery");
    before = filesBelow(work);
    expectRefused("", "no navigation files in");
}

TEST_F(FlyCommand, RefusesAnOutputFolderThatHoldsFiles) {
    fs::create_directories(work / "out");
    std::FILE* f = std::fopen((work / "out/keep.txt").c_str(), "w");
    std::fclose(f);
    before = filesBelow(work);
    expectRefused("", "the output folder is not empty");
}

TEST_F(FlyCommand, FliesIntoItsFolderOnly) {
    const Outcome o = runFly("--sim-root '" + simRoot.string() + "' --out '" + (work / "out").string() +
                                 "' --scenario visual-landing --dt 0.1",
                             work / "cwd");
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("visual-landing at XGAA runway 27R"), std::string::npos) << o.output;
    for (const char* file : {"trace.csv", "truth.json", "Log.txt", "Output/preferences"})
        EXPECT_TRUE(fs::exists(work / "out" / file)) << file;
    // The simulator folder and the working folder are as they were.
    std::set<std::string> outside;
    for (const std::string& f : filesBelow(work))
        if (f.rfind("out", 0) != 0) outside.insert(f);
    EXPECT_EQ(outside, before);
}
