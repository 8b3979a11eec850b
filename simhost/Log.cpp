// The simulator's log: XPLMDebugString from any thread, kept in order for tests
// and appended to Log.txt in the simulator's folder.
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "XPLMUtilities.h"
#include "simhost/Host.h"
#include "simhost/Modules.h"

namespace simhost {
namespace {

struct LogState {
    std::mutex mutex;  // plug-ins log from their worker threads too
    std::vector<std::string> strings;
    std::FILE* file = nullptr;
};

LogState& logState() {
    static LogState* instance = new LogState;
    return *instance;
}

void closeFile(LogState& log) {
    if (log.file) std::fclose(log.file);
    log.file = nullptr;
}

}  // namespace

namespace detail {

void resetLog() {
    LogState& log = logState();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.strings.clear();
    closeFile(log);
}

void openLogFile(const std::string& simRoot) {
    LogState& log = logState();
    std::lock_guard<std::mutex> lock(log.mutex);
    closeFile(log);
    // Like the simulator, every session starts a fresh Log.txt. A folder that
    // cannot be written leaves the log in memory only.
    log.file = std::fopen((simRoot + "/Log.txt").c_str(), "w");
}

}  // namespace detail

std::vector<std::string> Host::debugStrings() const {
    LogState& log = logState();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.strings;
}

std::vector<std::string> Host::debugStringsFrom(std::size_t first) const {
    LogState& log = logState();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (first >= log.strings.size()) return {};
    return {log.strings.begin() + static_cast<std::ptrdiff_t>(first), log.strings.end()};
}

std::vector<std::string> Host::logLines() const {
    std::string text;
    for (const std::string& s : debugStrings()) text += s;
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

bool Host::logContains(const std::string& text) const {
    for (const std::string& line : logLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void Host::clearLog() {
    LogState& log = logState();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.strings.clear();
}

}  // namespace simhost

// The one SDK call that any thread may make.
XPLM_API void XPLMDebugString(const char* inString) {
    if (!inString) return;
    simhost::LogState& log = simhost::logState();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.strings.emplace_back(inString);
    if (log.file) {
        std::fputs(inString, log.file);
        std::fflush(log.file);
    }
}
