// The glyph table: the default font's glyphs rendered ahead of time, at every pixel size the
// program draws text at, for the characters it can show, in the two forms a font draws
// (hard one-bit glyphs and grey-level edges). tools/make_glyph_table writes the table's source
// from the font file with FreeType; a system without FreeType draws from it (CGlyphTableFont).
#pragma once

#include <cstdint>
#include <span>

namespace nimbrel {

// The dialog scales the table covers: the default pixel size times 1 to this.
constexpr int kGlyphTableMaxScale = 4;

// The code points in the table, as closed ranges: printable ASCII, Latin-1 and Latin
// Extended-A, the rest of the Windows Western code page (typographic quotes, dashes, the euro
// sign...), and U+FFFD (what malformed UTF-8 decodes to). Every other character draws as the
// font's missing-glyph box, as FreeType draws a character the font does not have.
struct CodePointRange {
    uint32_t first;
    uint32_t last;
};
constexpr CodePointRange kGlyphTableRanges[] = {
    {0x20, 0x7E},     {0xA0, 0x17F},    {0x192, 0x192},   {0x2C6, 0x2C6},   {0x2DC, 0x2DC},
    {0x2013, 0x2014}, {0x2018, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026}, {0x2030, 0x2030},
    {0x2039, 0x203A}, {0x20AC, 0x20AC}, {0x2122, 0x2122}, {0xFFFD, 0xFFFD},
};

// The code point under which the missing-glyph box is kept: above every real one, so it sorts
// last.
constexpr uint32_t kMissingGlyph = 0xFFFFFFFFu;

struct GlyphTableGlyph {
    uint32_t codePoint;
    int16_t left;     // bitmap offset right of the pen
    int16_t top;      // bitmap rows above the baseline
    int16_t advance;  // pixels
    uint16_t width;
    uint16_t rows;
    uint32_t offset;  // of width * rows coverage bytes (0..255) in the face's coverage
};

// One pixel size: line metrics and the glyphs of both forms, each sorted by code point with
// the missing-glyph box last.
struct GlyphTableFace {
    int pixelSize;
    int ascent;
    int descent;
    const GlyphTableGlyph* mono;
    const GlyphTableGlyph* grey;
    int glyphCount;  // in each form
    const unsigned char* coverage;
};

// The generated table's faces (defined in the generated source).
std::span<const GlyphTableFace> GlyphTableFaces();

// The face of a pixel size, null when the table has none.
const GlyphTableFace* FindGlyphTableFace(int pixelSize);

}  // namespace nimbrel
