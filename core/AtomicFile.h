// Writing a user's file so that a crash or a full disk never leaves it half
// written, and a file the user locked against changes is left alone.
#pragma once
#include <string>

namespace gw {

struct WriteResult {
    bool ok = false;
    std::string error;  // why it failed, naming the file
};

// Writes `content` to a temporary file beside `path`, flushes it and renames it
// over `path` (over the target of a symbolic link). An existing `path` that is
// not writable is left untouched and reported as a failure. The folder must exist.
WriteResult writeFileAtomically(const std::string& path, const std::string& content);

}  // namespace gw
