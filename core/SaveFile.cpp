/*
 * Saves a text file: logs the path, makes its folder if needed, takes the text, lets a caller veto
 * the write, then writes atomically. Every failure logs ERROR and returns false.
 */
#include "core/SaveFile.h"

#include <exception>
#include <filesystem>
#include <iostream>

#include "core/AtomicFile.h"
#include "core/Log.h"

namespace gw {

bool saveTextFile(const std::string& path, const std::function<std::string()>& content,
                  const std::function<bool()>& beforeWrite) {
    Log(DEBUG, "Save File: %s", path.c_str());
    try {
        // One level only: the folders above belong to the simulator.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // create_directory returns true only for a folder it made. A missing grandparent throws,
        // which the catch below reports.
        if (!folder.empty() && std::filesystem::create_directory(folder))
            std::cerr << "Directory Created: " << path << std::endl;
        // The text is taken before beforeWrite runs. If content throws, nothing is written.
        const std::string text = content();
        // A veto returns false without an ERROR line of its own.
        if (beforeWrite && !beforeWrite()) return false;
        const WriteResult written = writeFileAtomically(path, text);
        if (!written.ok) {
            Log(ERROR, "Could not save file (%s) : %s", path.c_str(), written.error.c_str());
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Log(ERROR, "Could not save file (%s) : %s", path.c_str(), e.what());
    } catch (...) {
        Log(ERROR, "Could not save file (%s) : Unknown Error", path.c_str());
    }
    return false;
}

}  // namespace gw
