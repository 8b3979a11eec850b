// The plug-in's log lines written since a test began watching.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "InOrder.h"
#include "LogMessages.h"
#include "core/Log.h"

class LogWatch {
public:
    LogWatch() {
        std::lock_guard<std::mutex> guard(logMutex());
        start = log_vector.size();
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> guard(logMutex());
        return std::vector<std::string>(log_vector.begin() + static_cast<long>(start),
                                        log_vector.end());
    }
    // Lines that contain the text.
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& line : lines()) n += line.find(text) != std::string::npos;
        return n;
    }
    bool contains(const std::string& text) const { return count(text) > 0; }
    // The lines from the level tag on ("[FATAL] Exception in ..."), line end removed.
    std::vector<std::string> messages() const { return gwtest::logMessages(lines()); }
    // Each text appears in a later line than the one before it.
    ::testing::AssertionResult inOrder(const std::vector<std::string>& texts) const {
        return gwtest::inOrder(lines(), texts);
    }
    std::string dump() const { return gwtest::dumpLines(lines()); }

private:
    std::size_t start;
};
