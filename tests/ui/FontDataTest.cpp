// The font gate before the rasteriser: the simulator's and the embedded fonts
// pass, and a table of broken fonts, each wrong in one place the rasteriser
// would read, is refused.
#include "ui/FontData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "TestFiles.h"
#include "ui/IconFont.h"

namespace {

// Writes the low 16 bits big-endian. For example, be16(0x1234) gives the bytes 0x12 0x34, and any
// higher bits are dropped.
std::string be16(std::uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
// The high half first, then the low half.
std::string be32(std::uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }

// A minimal TrueType font: one empty glyph and a format 4 character map that
// maps nothing. Tables can be changed or dropped before the bytes are made.
struct Font {
    // Four bytes at the front of the font. Tests replace them with other four-character tags.
    std::string version = be32(0x00010000);
    // A std::map keeps the tables sorted by tag, so the directory is written in tag order. glyf is
    // empty, a table of length 0.
    std::map<std::string, std::string> tables = {
        {"cmap", be16(0) + be16(1) + be16(3) + be16(1) + be32(12) +  // one encoding: Windows Unicode BMP
                     be16(4) + be16(24) + be16(0) + be16(2) + be16(2) + be16(0) + be16(0) +  // format 4, 1 segment
                     be16(0xFFFF) + be16(0) + be16(0xFFFF) + be16(1) + be16(0)},
        {"head", be32(0x00010000) + be32(0) + be32(0) + be32(0x5F0F3CF5) + be16(0) + be16(1000) +
                     std::string(32, '\0') + be16(0) + be16(0)},
        {"hhea", be32(0x00010000) + be16(800) + be16(0xFF38) + std::string(26, '\0') + be16(1)},
        {"hmtx", be16(500) + be16(0)},
        {"maxp", be32(0x00005000) + be16(1)},
        {"loca", be16(0) + be16(0)},
        {"glyf", ""},
    };
    // A change to the directory after the tables are placed: (tag, offset, length).
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> directoryOverride;

    std::string bytes() const {
        std::string directory, body;
        // The 12-byte header plus 16 bytes per directory entry. With seven tables the first table
        // starts at 124.
        const std::uint32_t start = 12 + 16 * static_cast<std::uint32_t>(tables.size());
        for (const auto& [tag, data] : tables) {
            // Taken before this table is appended, from a body already padded, so every offset is
            // a multiple of 4.
            std::uint32_t offset = start + static_cast<std::uint32_t>(body.size());
            std::uint32_t length = static_cast<std::uint32_t>(data.size());
            // An override changes only what the directory says. The data is still appended, so the
            // later tables keep their offsets.
            if (const auto it = directoryOverride.find(tag); it != directoryOverride.end())
                std::tie(offset, length) = it->second;
            // Each entry is the tag, a checksum written as 0, the offset and the length.
            directory += tag + be32(0) + be32(offset) + be32(length);
            // Pads to a multiple of 4. A 6-byte table gets 2 zero bytes, and an empty one gets
            // none.
            body += data + std::string((4 - data.size() % 4) % 4, '\0');
        }
        // Header: version, table count, then three fields written as 0, followed by the directory
        // and the body.
        return version + be16(static_cast<std::uint32_t>(tables.size())) + be16(0) + be16(0) + be16(0) + directory +
               body;
    }
};

bool usable(const std::string& bytes) {
    return isUsableFont(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

TEST(FontData, TheSimulatorsFontTheEmbeddedIconFontAndAMinimalFontAreUsable) {
    EXPECT_TRUE(usable(readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
    EXPECT_TRUE(isUsableFont(fa_solid_900_ttf, static_cast<int>(fa_solid_900_ttf_size)));
    EXPECT_EQ(fa_solid_900_ttf_size, 202616u);
    EXPECT_TRUE(usable(Font().bytes()));
    Font trueType;
    // The tag "true" is accepted as well as the default version.
    trueType.version = "true";
    EXPECT_TRUE(usable(trueType.bytes()));
    Font withoutMaxp;
    withoutMaxp.tables.erase("maxp");
    EXPECT_TRUE(usable(withoutMaxp.bytes())) << "maxp is optional";
}

TEST(FontData, AFontWrongInOnePlaceTheRasteriserReadsIsRefused) {
    // The unchanged bytes, cut short by the checks after the loop.
    const std::string good = Font().bytes();
    const struct {
        const char* what;
        std::function<void(Font&)> change;
    } cases[] = {
        {"CFF outlines", [](Font& f) { f.version = "OTTO"; }},
        {"a font collection", [](Font& f) { f.version = "ttcf"; }},
        {"no glyf (read as CFF)", [](Font& f) { f.tables.erase("glyf"); }},
        {"no loca", [](Font& f) { f.tables.erase("loca"); }},
        {"no cmap", [](Font& f) { f.tables.erase("cmap"); }},
        {"no hhea", [](Font& f) { f.tables.erase("hhea"); }},
        {"head too short for the glyph index format", [](Font& f) { f.tables["head"].resize(50); }},
        {"maxp too short for the glyph count", [](Font& f) { f.tables["maxp"].resize(4); }},
        {"cmap shorter than its encoding records",
         [](Font& f) { f.tables["cmap"] = be16(0) + be16(40) + be16(3) + be16(1) + be32(12); }},
        {"an encoding's subtable beyond cmap", [](Font& f) { f.tables["cmap"].replace(8, 4, be32(4000)); }},
        {"no encoding the rasteriser understands", [](Font& f) { f.tables["cmap"].replace(4, 4, be16(1) + be16(0)); }},
        {"a table beyond the end", [](Font& f) { f.directoryOverride["glyf"] = {1 << 20, 4}; }},
        {"a table whose length overflows", [](Font& f) { f.directoryOverride["hmtx"] = {200, 0xFFFFFFF0u}; }},
    };
    // Each case starts from a fresh font, so each font is wrong in exactly one place.
    for (const auto& c : cases) {
        Font font;
        c.change(font);
        EXPECT_FALSE(usable(font.bytes())) << c.what;
    }
    EXPECT_FALSE(usable(""));
    // 11 bytes is shorter than the 12-byte header.
    EXPECT_FALSE(usable(good.substr(0, 11)));
    // Keeps the header and three of the seven directory entries.
    EXPECT_FALSE(usable(good.substr(0, 12 + 16 * 3))) << "the directory cut short";
    // Cuts 20 bytes off the end of the body.
    EXPECT_FALSE(usable(good.substr(0, good.size() - 20))) << "the tables cut short";
    // A null pointer with a nonzero size.
    EXPECT_FALSE(isUsableFont(nullptr, 100));
}

}  // namespace
