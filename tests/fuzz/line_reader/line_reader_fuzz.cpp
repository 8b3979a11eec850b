// The block line reader of the airport files: with any block size (the first
// byte of the input) it gives exactly the lines a plain split gives, so that
// no line is lost, cut or joined at a block boundary.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "navdata/LineReader.h"

namespace {

// Lines end at '\n' (a '\r' before it is dropped); a last line without a line
// end counts, an empty rest does not.
std::vector<std::string> plainLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        begin = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t blockSize = 1 + data[0] % 64;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::istringstream in(text);
    LineReader reader(in, blockSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);

    const std::vector<std::string> expected = plainLines(text);
    GW_FUZZ_CHECK(lines.size() == expected.size(), "block size %zu: %zu lines, expected %zu",
                  blockSize, lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        GW_FUZZ_CHECK(lines[i] == expected[i], "block size %zu: line %zu differs", blockSize, i);
    return 0;
}
