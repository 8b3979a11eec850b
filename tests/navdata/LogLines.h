// Reads the plug-in's in-memory log in tests: lines written since a mark.
#pragma once
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "LogMessages.h"
#include "core/Log.h"

class LogLines {
public:
    LogLines() : mark_(size()) {}

    // Lines logged since this object was made (or last reset).
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(logMutex());
        return std::vector<std::string>(log_vector.begin() + static_cast<std::ptrdiff_t>(mark_),
                                        log_vector.end());
    }

    // Number of new lines that contain `text`.
    int count(const std::string& text) const {
        const auto all = lines();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    bool contains(const std::string& text) const { return count(text) > 0; }

    // The lines from the level tag on ("[DEBUG] Found 3 navaids"), line end removed.
    std::vector<std::string> messages() const { return gwtest::logMessages(lines()); }

    void reset() { mark_ = size(); }

private:
    static std::size_t size() {
        std::lock_guard<std::mutex> lock(logMutex());
        return log_vector.size();
    }

    std::size_t mark_;
};
