// What every fuzz target of a file reader needs, without the simulator: a
// scratch folder for the files it writes, and the clearing of the log lines
// each input leaves behind, so that a long run does not grow the log.
#pragma once
#include <cstddef>
#include <string>

namespace gwfuzz {

// A folder of its own below the temporary folder (scripts/fuzz points TMPDIR
// into memory), made at the first call and removed at exit.
const std::string& scratchFolder();

// Writes bytes to a file, replacing it.
void writeFile(const std::string& path, const char* data, std::size_t size);

// Drops the log lines written since the start.
void forgetLogLines();

}  // namespace gwfuzz
