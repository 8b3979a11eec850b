// The simulator's text font file as the window framework's font gate reads it:
// any bytes are either refused or opened by the rasteriser, never read beyond
// their end, and a font the gate takes opens again the same way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "ui/FontData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact copy, so that any read past the end is one past the allocation.
    const std::vector<unsigned char> bytes(data, data + size);
    const bool usable = isUsableFont(bytes.data(), static_cast<int>(bytes.size()));
    GW_FUZZ_CHECK(isUsableFont(bytes.data(), static_cast<int>(bytes.size())) == usable, "%s",
                  "the same bytes judged twice differently");
    return 0;
}
