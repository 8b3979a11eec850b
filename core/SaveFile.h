// Saving a user's file as the settings and the aircraft profiles do: a log
// line, the file's folder created one level deep, then an atomic write. Every
// failure is logged and reported, never taken for a success.
#pragma once
#include <functional>
#include <string>

namespace gw {

// Logs DEBUG "Save File: <path>", creates the folder that holds `path` (its
// parent must exist; a new folder is announced as "Directory Created: <path>"
// on the standard error stream), takes the text from `content`, runs
// `beforeWrite` when given (false: it logged why the file must stay as it is),
// and writes the text atomically. Any failure on the way logs ERROR "Could not
// save file (<path>) : <reason>" (or ": Unknown Error") and gives false.
bool saveTextFile(const std::string& path, const std::function<std::string()>& content,
                  const std::function<bool()>& beforeWrite = nullptr);

}  // namespace gw
