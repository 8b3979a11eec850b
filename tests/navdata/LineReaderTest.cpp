// Lines from a block buffer: block edges, long lines and Windows line ends.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "navdata/LineReader.h"

namespace {
std::vector<std::string> readAll(const std::string& text, std::size_t blockSize) {
    std::istringstream in(text);
    LineReader reader(in, blockSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    return lines;
}
}  // namespace

TEST(LineReader, SameLinesAsGetlineWhateverTheBlockSize) {
    const std::string texts[] = {
        "",
        "\n",
        "one",
        "one\ntwo\n",
        "one\ntwo",
        "\n\nthree after two empty lines\n\n",
        "crlf\r\nlines\r\n\r\nlast without end\r",
        "a line much longer than the smallest blocks, so that the buffer has to grow\nshort\n",
        std::string("embedded\0zero\n", 14),
    };
    for (const std::string& text : texts) {
        // What getline gives, with a trailing '\r' removed.
        std::vector<std::string> expected;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            expected.push_back(line);
        }
        for (std::size_t blockSize : {1u, 2u, 3u, 5u, 8u, 64u, 1u << 18}) {
            EXPECT_EQ(readAll(text, blockSize), expected) << "block " << blockSize << ": " << text;
        }
    }
}
