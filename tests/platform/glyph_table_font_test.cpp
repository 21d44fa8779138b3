// The glyph table against FreeType: at every size of the table and in both forms, text drawn
// through the table has the metrics and the pixels of the FreeType font it was made from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/glyph_table_font.h"
#include "platform/gfx/image.h"

using namespace nimbrel;

namespace {

// Every character of the table in lines of 24, then texts that reach the fallbacks: a
// character the table lacks (the missing-glyph box), malformed UTF-8 (U+FFFD), a truncated
// sequence, kerning-prone pairs and a field's typical contents.
std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    std::string line;
    int n = 0;
    const auto append = [&](uint32_t cp) {
        if (cp < 0x80) {
            line += static_cast<char>(cp);
        } else if (cp < 0x800) {
            line += static_cast<char>(0xC0 | (cp >> 6));
            line += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            line += static_cast<char>(0xE0 | (cp >> 12));
            line += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            line += static_cast<char>(0x80 | (cp & 0x3F));
        }
        if (++n % 24 == 0) {
            texts.push_back(line);
            line.clear();
        }
    };
    for (const CodePointRange& r : kGlyphTableRanges)
        for (uint32_t cp = r.first; cp <= r.last; ++cp) append(cp);
    if (!line.empty()) texts.push_back(line);
    texts.push_back("\xE4\xB8\x80 and \xEA\xB0\x80");  // U+4E00, U+AC00: not in the font
    texts.push_back("bad \xFF\xC3 end \xE2\x82");
    texts.push_back("AVATAR To Ty WA 1.000e+003 m/s");
    return texts;
}

}  // namespace

TEST(GlyphTableFont, DrawsThePixelsOfFreeTypeAtEverySize)
{
    ASSERT_EQ(GlyphTableFaces().size(), static_cast<size_t>(kGlyphTableMaxScale));
    const std::vector<std::string> texts = Texts();
    for (int scale = 1; scale <= kGlyphTableMaxScale; ++scale) {
        const int size = CFont::kDefaultPixelSize * scale;
        const GlyphTableFace* face = FindGlyphTableFace(size);
        ASSERT_NE(face, nullptr) << size;
        CFont freetype(CFont::kDefaultPath, size);
        ASSERT_TRUE(freetype.Ready()) << "the font the table was made from is needed";
        const CGlyphTableFont table(*face);
        EXPECT_EQ(table.Ascent(), freetype.Ascent()) << size;
        EXPECT_EQ(table.Descent(), freetype.Descent()) << size;
        for (const bool antialiased : {false, true}) {
            freetype.SetAntialiased(antialiased);
            for (const std::string& text : texts) {
                const int width = freetype.TextWidth(text);
                ASSERT_EQ(table.TextWidth(text, antialiased), width) << size << " " << antialiased << " " << text;
                // A picture with room around the text, on a coloured ground so the blend shows,
                // drawn once whole and once clipped through the middle of the glyphs.
                const int w = width + 8 * scale, h = freetype.Height() + 8 * scale;
                const int x = 3 * scale, baseline = 3 * scale + freetype.Ascent();
                const Rect clip{w / 3, baseline - freetype.Ascent() / 2, w - 5, h};
                for (const Rect* c : {static_cast<const Rect*>(nullptr), &clip}) {
                    CImage expected(w, h, MakeRGB(200, 180, 40)), actual(w, h, MakeRGB(200, 180, 40));
                    freetype.Draw(expected, x, baseline, text, MakeRGB(20, 40, 160), c);
                    table.Draw(actual, x, baseline, text, MakeRGB(20, 40, 160), c, antialiased);
                    ASSERT_EQ(actual.Pixels(), expected.Pixels()) << size << " " << antialiased << " " << text;
                }
            }
        }
    }
}

TEST(GlyphTableFont, UnknownCharactersDrawTheMissingGlyphBox)
{
    const GlyphTableFace* face = FindGlyphTableFace(CFont::kDefaultPixelSize);
    ASSERT_NE(face, nullptr);
    const CGlyphTableFont table(*face);
    const GlyphTableGlyph* box = table.Find(0x4E00, false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->codePoint, kMissingGlyph);
    EXPECT_GT(box->advance, 0);
    EXPECT_EQ(table.Find('A', false)->codePoint, static_cast<uint32_t>('A'));
    EXPECT_EQ(FindGlyphTableFace(CFont::kDefaultPixelSize * (kGlyphTableMaxScale + 1)), nullptr);
}
