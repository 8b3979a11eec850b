// The report files of a folder.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// The names (without the folder) of the regular files, or links to them,
// directly in `folder` whose extension is exactly `extension` (".report";
// the case counts, and "a.report.bak" has ".bak"), in the order the folder
// lists them. Subfolders are not searched. A folder that does not exist, is no
// folder or cannot be read gives an empty list; a read failure is logged.
std::vector<std::string> getAllFiles(const std::filesystem::path& folder, const std::string& extension);
