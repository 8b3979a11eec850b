// Writing a user's file so that a crash or a full disk never leaves it half
// written, a file the user locked against changes is left alone, and a file
// moved out of the way never lands on top of another one.
#pragma once
#include <string>

namespace gw {

struct WriteResult {
    bool ok = false;
    std::string error;  // why it failed, naming the file
};

// Writes `content` to a temporary file beside `path`, flushes it and renames it
// over `path` (over the target of a symbolic link). An existing `path` that is
// not writable, or is no regular file (a FIFO, a device, a folder), is left
// untouched and reported as a failure. The folder must exist.
WriteResult writeFileAtomically(const std::string& path, const std::string& content);

// The file that `path` names once symbolic links are followed, also a link
// whose target does not exist yet; `path` itself when it is no link. Throws
// std::filesystem::filesystem_error for a link that cannot be followed (a loop).
std::string resolveLink(const std::string& path);

// An existing file (or link target) that we may not write, or that has no write
// permission bit at all: a pilot may lock a file against automatic updates,
// and that counts even for root, who could write it anyway.
bool isWriteProtected(const std::string& path);

struct MoveResult {
    bool ok = false;
    std::string movedTo;      // the name the file (or the copy) now has
    std::string error;        // why it failed, naming the file
    bool keptBefore = false;  // a copy: an identical one was there already
};

// Renames the regular file `path` names (the target of a link) to that name +
// `suffix`, or, when that name is taken, + suffix + ".1", ".2", ... in the same
// folder. An existing file is never replaced.
MoveResult moveAsideWithoutReplacing(const std::string& path, const std::string& suffix);

// Writes `content` as a new file beside `path`, named as a file moved aside
// is, so that it never replaces one; written in full before it gets its name.
// While a copy with the same content is there, none is made and that copy's
// name is given back, so a file that keeps being set aside is kept once.
MoveResult copyAsideWithoutReplacing(const std::string& path, const std::string& suffix,
                                     const std::string& content);

}  // namespace gw
