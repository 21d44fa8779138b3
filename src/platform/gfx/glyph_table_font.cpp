// CGlyphTableFont: glyph look-up in the table and the same blending as the FreeType font.
#include "platform/gfx/glyph_table_font.h"

#include <algorithm>

#include "platform/gfx/font_text.h"

namespace nimbrel {

const GlyphTableFace* FindGlyphTableFace(int pixelSize)
{
    for (const GlyphTableFace& face : GlyphTableFaces())
        if (face.pixelSize == pixelSize) return &face;
    return nullptr;
}

const GlyphTableGlyph* CGlyphTableFont::Find(uint32_t codePoint, bool antialiased) const
{
    const GlyphTableGlyph* first = antialiased ? face_.grey : face_.mono;
    const GlyphTableGlyph* last = first + face_.glyphCount;
    if (first == last) return nullptr;
    const GlyphTableGlyph* it =
        std::lower_bound(first, last, codePoint, [](const GlyphTableGlyph& g, uint32_t cp) { return g.codePoint < cp; });
    if (it != last && it->codePoint == codePoint) return it;
    return last[-1].codePoint == kMissingGlyph ? &last[-1] : nullptr;
}

int CGlyphTableFont::TextWidth(std::string_view utf8, bool antialiased) const
{
    int width = 0;
    for (size_t i = 0; i < utf8.size();)
        if (const GlyphTableGlyph* g = Find(NextCodePoint(utf8, i), antialiased)) width += g->advance;
    return width;
}

void CGlyphTableFont::Draw(CImage& image, int x, int baselineY, std::string_view utf8, Colour colour, const Rect* clip,
                           bool antialiased) const
{
    Rect bounds = image.Bounds();
    if (clip)
        bounds = {std::max(bounds.left, clip->left), std::max(bounds.top, clip->top), std::min(bounds.right, clip->right),
                  std::min(bounds.bottom, clip->bottom)};
    if (bounds.IsEmpty()) return;
    const unsigned r = RedOf(colour), g = GreenOf(colour), b = BlueOf(colour);
    long long penX = x;
    for (size_t i = 0; i < utf8.size();) {
        const GlyphTableGlyph* glyph = Find(NextCodePoint(utf8, i), antialiased);
        if (!glyph) continue;
        const long long gx = penX + glyph->left;
        const long long gy = static_cast<long long>(baselineY) - glyph->top;
        for (int row = 0; row < glyph->rows; ++row) {
            const long long py = gy + row;
            if (py < bounds.top || py >= bounds.bottom) continue;
            Colour* dst = image.Row(static_cast<int>(py));
            const unsigned char* cov = face_.coverage + glyph->offset + static_cast<size_t>(row) * glyph->width;
            for (int col = 0; col < glyph->width; ++col) {
                const long long px = gx + col;
                const unsigned a = cov[col];
                if (a == 0 || px < bounds.left || px >= bounds.right) continue;
                Colour& d = dst[px];
                d = a == 255 ? RGBOf(colour)
                             : MakeRGB(BlendChannel(RedOf(d), r, a), BlendChannel(GreenOf(d), g, a),
                                       BlendChannel(BlueOf(d), b, a));
            }
        }
        penX += glyph->advance;
    }
}

}  // namespace nimbrel
