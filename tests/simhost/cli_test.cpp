// The simhost command: loads a plug-in into a prepared simulator folder, runs
// it for simulated seconds and prints its identity and log.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "HostTest.h"

namespace {

// Holds the exit status and the combined output of one simhost run; status stays -1 when popen
// fails or the process ends without a normal exit.
struct Result {
    int status = -1;
    std::string output;
};

// Runs SIMHOST_EXECUTABLE through the shell with the arguments appended. The 2>&1 merges stderr
// into the pipe, so output holds error messages as well as the log, read in 4096-byte chunks until
// end of file.
Result runSimhost(const std::string& arguments) {
    Result result;
    const std::string command = std::string(SIMHOST_EXECUTABLE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
    const int status = pclose(pipe);
    // A process killed by a signal maps to -1, which no exit code from 0 to 255 can equal.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

using CliTest = HostTest;

TEST_F(CliTest, RunsThePluginAndPrintsItsIdentityAndLogInOrder) {
    const std::string root = simRoot + "/fresh-sim";
    const Result r = runSimhost(std::string("--plugin ") + PROBE_A + " --sim-root " + root +
                                " --seconds 3 --dt 0.1");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string expected[] = {
        "Plug-in:     Probe A\n", "Signature:   simhost.probe.a\n", "[probe a] XPluginStart\n",
        "[probe a] XPluginEnable\n", "[probe a] one-shot at 0.50\n", "[probe a] tick 1 at 1.00\n",
        "[probe a] tick 3 at 3.00\n", "[probe a] XPluginDisable\n", "[probe a] XPluginStop\n",
        "[probe a] unloaded\n"};
    // Each search starts where the previous match ended, so the expected lines must appear in this
    // order. Other lines may come between them: tick 2 at 2.00 is not checked.
    std::size_t at = 0;
    for (const std::string& text : expected) {
        const std::size_t found = r.output.find(text, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text << r.output;
        at = found + text.size();
    }
    // The root did not exist before the run, so these entries show that simhost lays out the
    // simulator folder itself.
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Output/preferences"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Resources/plugins"));
    EXPECT_TRUE(std::filesystem::is_regular_file(root + "/Log.txt"));
}

TEST_F(CliTest, FailsWhenThePluginCannotLoadOrRefusesToStart) {
    // Status 1 is for a plug-in that cannot load or refuses to start. Status 2 is for bad usage: a
    // missing value, negative seconds or an unknown option. --help exits 0.
    Result r = runSimhost(std::string("--plugin ") + PROBE_REFUSING + " --sim-root " + simRoot + " --seconds 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("XPluginStart refused"), std::string::npos) << r.output;

    r = runSimhost("--plugin " + simRoot + "/none.xpl --sim-root " + simRoot);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("none.xpl"), std::string::npos) << r.output;

    EXPECT_EQ(runSimhost("--seconds").status, 2);
    EXPECT_EQ(runSimhost("--seconds -3").status, 2);
    EXPECT_EQ(runSimhost("--frobnicate 1").status, 2);
    EXPECT_EQ(runSimhost("--help").status, 0);
}

}  // namespace
