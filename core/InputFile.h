// The plug-in's inputs on the pilot's disk are regular files. A FIFO, a device
// or a folder in a file's place is refused without waiting on it, and a whole
// document has an upper size, so a hostile file can neither block the
// simulator nor fill its memory.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace gw {

// Settings, profiles and reports are far smaller.
constexpr std::size_t kMaxDocumentBytes = 16 << 20;

enum class InputKind {
    Missing,  // nothing there (or a link to nothing): the file does not exist
    Regular,  // a regular file, or a link to one
    Other,    // a FIFO, a device, a socket or a folder
};

// What `path` names, links followed; never opens it.
InputKind inputKind(const std::filesystem::path& path);

// The whole content of the regular file `path`. Throws std::runtime_error
// naming the file when it is not a regular file, holds more than `maxBytes`
// or cannot be read.
std::string readInputFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxDocumentBytes);

}  // namespace gw
