/*
 * Checks font bytes before stb_truetype reads them. The header and the whole table directory are
 * bounds-checked against the data size first. The tables the rasteriser opens are then found with
 * the same first-match lookup it uses, and their lengths are compared with minimums. Only after
 * that does stbtt_InitFont run. findTable is called only after the directory loop, because it
 * reads records without checking them itself.
 */
#include "ui/FontData.h"

#include <cstdint>
#include <cstring>

#include "stb_truetype.h"

namespace {

// TrueType stores integers big-endian; read32 joins two 16-bit halves.
std::uint32_t read16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t read32(const unsigned char* p) { return (read16(p) << 16) | read16(p + 2); }

struct Table {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool found = false;
};

// The first table with the tag, as the rasteriser looks it up.
Table findTable(const unsigned char* data, std::uint32_t tables, const char* tag) {
    for (std::uint32_t i = 0; i < tables; ++i) {
        // Each directory record is 16 bytes after the 12-byte header, with the offset at +8 and
        // the length at +12.
        const unsigned char* record = data + 12 + 16 * i;
        if (std::memcmp(record, tag, 4) == 0) return Table{read32(record + 8), read32(record + 12), true};
    }
    return Table{};
}

}  // namespace

bool isUsableFont(const unsigned char* data, int size) {
    if (!data || size < 12) return false;
    const std::uint64_t end = static_cast<std::uint64_t>(size);
    const std::uint32_t version = read32(data);
    if (version != 0x00010000u && version != 0x74727565u /* "true" */) return false;
    const std::uint32_t tables = read16(data + 4);
    // With 3 tables, the directory ends at 12 + 48 = 60 bytes.
    if (12 + 16 * std::uint64_t{tables} > end) return false;
    for (std::uint32_t i = 0; i < tables; ++i) {
        const unsigned char* record = data + 12 + 16 * i;
        // The sum is taken in 64 bits, so an offset and length near the 32-bit limit cannot wrap
        // below `end`.
        if (std::uint64_t{read32(record + 8)} + read32(record + 12) > end) return false;
    }
    // What opening the font reads: lengths of the required tables.
    const struct {
        const char* tag;
        std::uint64_t minimum;
    } kRequired[] = {{"cmap", 4}, {"head", 54}, {"hhea", 36}, {"hmtx", 4}, {"loca", 2}, {"glyf", 0}};
    for (const auto& required : kRequired) {
        const Table table = findTable(data, tables, required.tag);
        // An offset of zero would lay the table over the font header, so it is refused as well.
        if (!table.found || table.offset == 0 || table.length < required.minimum) return false;
    }
    const Table maxp = findTable(data, tables, "maxp");
    if (maxp.found && maxp.length < 6) return false;
    const Table cmap = findTable(data, tables, "cmap");
    const std::uint64_t encodings = read16(data + cmap.offset + 2);
    // Each encoding record is 8 bytes after the 4-byte cmap header, so 2 encodings need 20 bytes.
    if (4 + 8 * encodings > cmap.length) return false;
    // Each encoding's subtable starts inside the cmap table.
    for (std::uint64_t i = 0; i < encodings; ++i)
        if (read32(data + cmap.offset + 4 + 8 * i + 4) >= cmap.length) return false;
    stbtt_fontinfo info;
    // A zero return refuses the font.
    return stbtt_InitFont(&info, data, 0) != 0;
}
