// make_glyph_table: writes the glyph table's C++ source (platform/gfx/glyph_table.h) from the
// default font with FreeType, rendered exactly as CFont renders it, for a build without
// FreeType. Usage: make_glyph_table OUTPUT.cpp [FONT.ttf]
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/glyph_table.h"

namespace {

struct Glyph {
    uint32_t codePoint = 0;
    int left = 0, top = 0, advance = 0, width = 0, rows = 0;
    size_t offset = 0;
};

// One glyph as CFont's FreeType form loads it (a glyph that does not load is empty).
Glyph Render(FT_Face face, uint32_t codePoint, bool antialiased, std::vector<unsigned char>& coverage)
{
    Glyph g;
    g.codePoint = codePoint;
    g.offset = coverage.size();
    const FT_Int32 flags =
        FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
    const FT_Error err = codePoint == nimbrel::kMissingGlyph ? FT_Load_Glyph(face, 0, flags)
                                                             : FT_Load_Char(face, codePoint, flags);
    if (err != 0) return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int y = 0; y < g.rows; ++y) {
        const int srcRow = bm.pitch < 0 ? g.rows - 1 - y : y;
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(srcRow) * pitch;
        for (int x = 0; x < g.width; ++x) {
            unsigned v = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (row[x >> 3] & (0x80u >> (x & 7))) ? 255u : 0u;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                v = bm.num_grays > 1 ? row[x] * 255u / static_cast<unsigned>(bm.num_grays - 1) : row[x];
            coverage.push_back(static_cast<unsigned char>(v));
        }
    }
    return g;
}

void WriteGlyphs(std::ostream& out, const std::string& name, const std::vector<Glyph>& glyphs)
{
    out << "const GlyphTableGlyph " << name << "[] = {\n";
    for (const Glyph& g : glyphs)
        out << "    {0x" << std::hex << g.codePoint << std::dec << "u, " << g.left << ", " << g.top << ", " << g.advance
            << ", " << g.width << ", " << g.rows << ", " << g.offset << "},\n";
    out << "};\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_glyph_table OUTPUT.cpp [FONT.ttf]\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string fontPath = argc > 2 ? argv[2] : nimbrel::CFont::kDefaultPath;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "make_glyph_table: cannot load the font \"%s\"\n", fontPath.c_str());
        return 1;
    }
    std::vector<uint32_t> codePoints;
    for (const nimbrel::CodePointRange& r : nimbrel::kGlyphTableRanges)
        for (uint32_t cp = r.first; cp <= r.last; ++cp) codePoints.push_back(cp);
    codePoints.push_back(nimbrel::kMissingGlyph);

    std::ostringstream out;
    out << "// The glyph table of " << std::filesystem::path(fontPath).filename().string()
        << ", written by tools/make_glyph_table; do not edit.\n"
        << "#include \"platform/gfx/glyph_table.h\"\n\nnamespace nimbrel {\n\nnamespace {\n\n";
    std::ostringstream faces;
    for (int scale = 1; scale <= nimbrel::kGlyphTableMaxScale; ++scale) {
        const int size = nimbrel::CFont::kDefaultPixelSize * scale;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
            std::fprintf(stderr, "make_glyph_table: the size %d cannot be set\n", size);
            return 1;
        }
        const FT_Size_Metrics& m = face->size->metrics;
        const int ascent = static_cast<int>((m.ascender + 32) >> 6);
        const int descent = static_cast<int>((-m.descender + 32) >> 6);
        std::vector<unsigned char> coverage;
        std::vector<Glyph> mono, grey;
        for (const uint32_t cp : codePoints) mono.push_back(Render(face, cp, false, coverage));
        for (const uint32_t cp : codePoints) grey.push_back(Render(face, cp, true, coverage));
        const std::string suffix = std::to_string(size);
        out << "const unsigned char kCoverage" << suffix << "[] = {";
        for (size_t i = 0; i < coverage.size(); ++i) out << (i % 32 == 0 ? "\n    " : "") << int(coverage[i]) << ",";
        if (coverage.empty()) out << "0";
        out << "\n};\n";
        WriteGlyphs(out, "kMono" + suffix, mono);
        WriteGlyphs(out, "kGrey" + suffix, grey);
        out << "\n";
        faces << "    {" << size << ", " << ascent << ", " << descent << ", kMono" << suffix << ", kGrey" << suffix << ", "
              << mono.size() << ", kCoverage" << suffix << "},\n";
    }
    out << "const GlyphTableFace kFaces[] = {\n" << faces.str() << "};\n\n}  // namespace\n\n"
        << "std::span<const GlyphTableFace> GlyphTableFaces() { return kFaces; }\n\n}  // namespace nimbrel\n";
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // A table that is already as written stays untouched, so the build does not compile it again.
    {
        std::ifstream existing(output, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
        if (existing && text == out.str()) return 0;
    }
    // Replaced only when complete, so an interrupted run leaves no half table for the build.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ec);
    const std::string temporary = output + ".part";
    {
        std::ofstream file(temporary, std::ios::binary);
        file << out.str();
        file.close();
        if (!file) {
            std::fprintf(stderr, "make_glyph_table: cannot write \"%s\"\n", temporary.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        std::fprintf(stderr, "make_glyph_table: cannot write \"%s\": %s\n", output.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
