// Whether bytes hold a TrueType font that Dear ImGui's rasteriser can open.
// The rasteriser reads a font's tables without bounds checks and stops the
// process on data it cannot read, so a file that is not a font, is cut short,
// or lacks a table the rasteriser needs is refused before it gets there.
#pragma once

// TrueType outlines (version 1.0 or "true"), every table inside the data, the
// tables the rasteriser opens present and long enough for what it reads when
// opening (cmap with its encoding records inside it, head, hhea, hmtx, loca,
// glyf; maxp when present), and an encoding it understands. Glyph outlines are
// not checked: the simulator's own font file is trusted that far.
bool isUsableFont(const unsigned char* data, int size);
