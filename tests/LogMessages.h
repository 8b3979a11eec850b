// The messages of log lines: each line from its level tag on ("[DEBUG] Found
// 3 navaids"), line end removed.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace gwtest {

inline std::vector<std::string> logMessages(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const std::string& line : lines) {
        const std::size_t tag = line.find(" [");
        std::string message = tag == std::string::npos ? line : line.substr(tag + 1);
        if (!message.empty() && message.back() == '\n') message.pop_back();
        result.push_back(message);
    }
    return result;
}

}  // namespace gwtest
