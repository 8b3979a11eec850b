// Lines from a block buffer: block edges, long lines, Windows line ends, lines
// over the limit and a stop request.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "LogLines.h"
#include "navdata/LineReader.h"

namespace {
// Gathers every line the reader yields for `text` when the stream is consumed `blockSize` bytes at
// a time, with no stop flag, copying each view into a string.
std::vector<std::string> readAll(const std::string& text, std::size_t blockSize) {
    std::istringstream in(text);
    LineReader reader(in, "test", nullptr, blockSize);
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
    // The expected lines are what std::getline gives with one trailing '\r' dropped, so a last
    // line without '\n' still counts and "\r\n" reads like "\n"; for example "one\ntwo" gives
    // {"one", "two"}.
    for (const std::string& text : texts) {
        // What getline gives, with a trailing '\r' removed.
        std::vector<std::string> expected;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            expected.push_back(line);
        }
        // Sizes from 1 byte up to 2^18 make line ends fall on and across block edges, and make the
        // long line outgrow the smallest blocks.
        for (std::size_t blockSize : {1u, 2u, 3u, 5u, 8u, 64u, 1u << 18}) {
            EXPECT_EQ(readAll(text, blockSize), expected) << "block " << blockSize << ": " << text;
        }
    }
}

TEST(LineReader, LinesOverTheLimitAreSkippedWithTheirNumberAndTheRestIsRead) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::size_t, std::string>> lines;  // number, text
        std::vector<std::size_t> skipped;
    };
    const Case cases[] = {
        {"short\n0123456789\nend\n", {{1, "short"}, {2, "0123456789"}, {3, "end"}}, {}},
        {"short\n0123456789A\nend\n", {{1, "short"}, {3, "end"}}, {2}},
        {"0123456789\r\n", {}, {1}},  // the limit counts the carriage return
        {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\n\nlast", {{2, ""}, {3, "last"}}, {1}},
        {"first\n0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", {{1, "first"}}, {2}},
        {std::string(1000, 'x') + "\n" + std::string(1000, 'y') + "\nok", {{3, "ok"}}, {1, 2}},
    };
    for (const Case& c : cases) {
        for (std::size_t blockSize : {1u, 3u, 7u, 64u}) {
            SCOPED_TRACE(c.text.substr(0, 40) + " / block " + std::to_string(blockSize));
            std::istringstream in(c.text);
            LogLines log;
            LineReader reader(in, "apt.dat", nullptr, blockSize, 10);
            std::vector<std::pair<std::size_t, std::string>> lines;
            std::string_view line;
            while (reader.next(line)) lines.emplace_back(reader.lineNumber(), line);
            EXPECT_EQ(lines, c.lines);
            std::vector<std::string> expected;
            // Each skipped line must produce exactly one error naming its number and the limit, in
            // order, and kept lines must produce nothing.
            for (std::size_t n : c.skipped)
                expected.push_back("[ERROR] Skipped line " + std::to_string(n) + " of apt.dat: longer than 10 bytes");
            EXPECT_EQ(log.messages(), expected);
        }
    }
}

TEST(LineReader, AStopEndsTheReadingAlsoInsideAnEndlessLine) {
    // A stream that never ends and holds no line end, as a device would.
    struct Zeros : std::streambuf {
        char block[4096] = {};
        // Every refill hands over 4096 zero bytes and never a '\n', and the 100th refill sets the
        // stop flag, so next can only end because of the stop.
        int_type underflow() override {
            if (++blocks == 100) stop = true;
            setg(block, block, block + sizeof block);
            return 0;
        }
        int blocks = 0;
        std::atomic<bool> stop{false};
    } zeros;
    std::istream in(&zeros);
    LogLines log;
    // The 1 MiB limit is above the 100 × 4096 = 409600 bytes read before the stop, so the line is
    // never cut off by the limit. That leaves the stop flag as the only thing that can end the
    // read.
    LineReader reader(in, "zeros", &zeros.stop, 4096, 1 << 20);
    std::string_view line;
    EXPECT_FALSE(reader.next(line));
    // Fewer than 1000 refills shows the flag is checked while still inside a single line, and the
    // empty log shows a stop is not reported as a skipped line.
    EXPECT_LT(zeros.blocks, 1000);  // soon after the stop
    EXPECT_TRUE(log.messages().empty());  // stopped, not skipped
}
