// What a path on the pilot's disk names, told without opening it: the
// plug-in reads its inputs only from regular files, since a FIFO would block
// the open and a device would never end. Whole documents are read with
// readRegularFile (core/JsonDocument.h); streams check here first.
#pragma once
#include <filesystem>

namespace gw {

enum class InputKind {
    Missing,  // nothing there (or a link to nothing): the file does not exist
    Regular,  // a regular file, or a link to one
    Other,    // a FIFO, a device, a socket or a folder
};

// What `path` names, links followed.
InputKind inputKind(const std::filesystem::path& path);

}  // namespace gw
