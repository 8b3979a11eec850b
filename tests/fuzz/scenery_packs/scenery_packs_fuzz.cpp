// The scenery-pack list (scenery_packs.ini): any content gives one entry per
// line that starts with the keyword and has more after it, each the rest of
// its line after the keyword and one more character.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/support/FuzzFiles.h"
#include "navdata/NavDataFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(gwfuzz::scratchFolder() + "/Custom Scenery");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string root = gwfuzz::scratchFolder();
    gwfuzz::writeFile(root + "/Custom Scenery/scenery_packs.ini",
                      reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> packs = readSceneryPacks(root);

    std::size_t keywordLines = 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 12 && line.compare(0, 12, "SCENERY_PACK") == 0) {
            GW_FUZZ_CHECK(keywordLines < packs.size() && packs[keywordLines] == line.substr(13),
                          "entry %zu is not the rest of its line", keywordLines);
            ++keywordLines;
        }
        begin = end + 1;
    }
    GW_FUZZ_CHECK(packs.size() == keywordLines, "%zu entries for %zu pack lines", packs.size(),
                  keywordLines);
    gwfuzz::forgetLogLines();
    return 0;
}
