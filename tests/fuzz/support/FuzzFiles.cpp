/*
 * Gives each process one scratch folder below the temporary folder, writes input bytes into files
 * there, and empties the shared log vector under its mutex. The folder is made at the first call
 * of scratchFolder, which also registers its removal at exit; writeFile aborts on any failed
 * write.
 */
#include "fuzz/support/FuzzFiles.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/Log.h"

namespace gwfuzz {

namespace {
void removeScratchFolder() {
    // Errors are ignored so that removal at exit never throws.
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder(), ignored);
}
}  // namespace

const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "gw-fuzz-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the new folder's path.
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot create a scratch folder from %s\n", pattern.c_str());
            std::abort();
        }
        return pattern;
    }();
    // Registered only once, at the first call, after the folder exists.
    static const bool removedAtExit = std::atexit(removeScratchFolder) == 0;
    static_cast<void>(removedAtExit);
    return folder;
}

void writeFile(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

void forgetLogLines() {
    std::lock_guard<std::mutex> lock(logMutex());
    log_vector.clear();
}

}  // namespace gwfuzz
