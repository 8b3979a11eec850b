/*
 * Lists the names, without their folder, of the regular files directly inside a folder whose
 * extension equals `extension`. Since path::extension() keeps the dot, a caller passes ".report",
 * not "report". A missing folder or a path that is not a folder quietly gives an empty list, and a
 * folder that cannot be read gives an empty list after an ERROR line.
 */
#include "analysis/ReportFolder.h"

#include <system_error>

#include "core/Log.h"

namespace fs = std::filesystem;

std::vector<std::string> getAllFiles(const fs::path& folder, const std::string& extension) {
    const auto unreadable = [&folder](const std::error_code& error) {
        Log(ERROR, "Could not read the folder %s : %s", folder.c_str(), error.message().c_str());
        return std::vector<std::string>();
    };
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    // A missing folder sets `error` as well, so this test has to come before the error test.
    if (status.type() == fs::file_type::not_found) return {};  // nothing stored yet
    if (error) return unreadable(error);
    if (!fs::is_directory(status)) return {};

    std::vector<std::string> names;
    fs::directory_iterator entry(folder, error);
    // The walk stops at the first failed step, and the names collected up to then are dropped at
    // the error test below.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code ignored;  // an entry that vanished or cannot be followed is no file
        if (entry->is_regular_file(ignored) && entry->path().extension() == extension)
            names.push_back(entry->path().filename().string());
    }
    if (error) return unreadable(error);
    return names;
}
