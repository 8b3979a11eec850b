// The block line reader of the airport files: with any block size and line
// limit (both from the first byte of the input) it gives exactly the lines a
// plain split gives, without those over the limit, and numbers them as the
// split does, so that no line is lost, cut or joined at a block boundary.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/support/FuzzSimulator.h"
#include "navdata/LineReader.h"

namespace {

// Lines end at '\n' (a '\r' before it is dropped); a last line without a line
// end counts, an empty rest does not. Each with its number, counted from 1.
std::vector<std::pair<std::size_t, std::string>> plainLines(const std::string& text, std::size_t maxLine) {
    std::vector<std::pair<std::size_t, std::string>> lines;
    std::size_t begin = 0;
    std::size_t number = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        if (line.size() > maxLine) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.emplace_back(number, line);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gwfuzz::simulatorFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t blockSize = 1 + data[0] % 64;
    static const std::size_t kLimits[] = {LineReader::kMaxLineBytes, 8, 33, 100};
    const std::size_t maxLine = kLimits[data[0] / 64];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::istringstream in(text);
    LineReader reader(in, "fuzz input", nullptr, blockSize, maxLine);
    std::vector<std::pair<std::size_t, std::string>> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(reader.lineNumber(), line);

    const auto expected = plainLines(text, maxLine);
    GW_FUZZ_CHECK(lines.size() == expected.size(), "block size %zu, limit %zu: %zu lines, expected %zu",
                  blockSize, maxLine, lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        GW_FUZZ_CHECK(lines[i] == expected[i], "block size %zu, limit %zu: line %zu differs", blockSize,
                      maxLine, i);
    gwfuzz::forgetInput();  // the log lines of skipped lines
    return 0;
}
