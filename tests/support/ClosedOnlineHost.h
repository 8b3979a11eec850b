// Every test program (the test suites, the fuzz targets and replays, the
// benchmarks) points the plug-in's online services at a closed port on this
// machine from its start, however it is run: by CTest, by hand or in a
// debugger, and so do the processes it starts. Nothing a test does reaches a
// server it did not start; a test that serves the repository itself points
// the plug-in at its server and closes the host again afterwards.
#pragma once

namespace gwtest {

// The environment variable that names the online services' host, and the
// closed port every test program starts with.
constexpr const char* kOnlineHostVariable = "GLIDEWARD_RAW_FILE_HOST";
constexpr const char* kClosedOnlineHost = "127.0.0.1:1";

// Points the online services at the closed port again (after a test served
// them itself, or took the variable away to see the built-in host).
void closeOnlineHost();

}  // namespace gwtest
