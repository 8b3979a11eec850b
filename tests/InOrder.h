// Checks that texts appear in a list of log lines in the given order, each in a
// later line than the one before; a failure names the missing text and shows
// every line.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace gwtest {

inline std::string dumpLines(const std::vector<std::string>& lines) {
    std::string dump;
    for (const std::string& line : lines)
        dump += "  " + line + (!line.empty() && line.back() == '\n' ? "" : "\n");
    return dump;
}

inline ::testing::AssertionResult inOrder(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& text : texts) {
        while (at < lines.size() && lines[at].find(text) == std::string::npos) ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "missing (in order): " << text << "\n"
                                                 << dumpLines(lines);
        ++at;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace gwtest
