// CGlyphTableFont: text drawn from one face of the glyph table (platform/gfx/glyph_table.h),
// with the metrics and the pixels CFont's FreeType form gives for the same font and size.
#pragma once

#include <string_view>

#include "platform/gfx/glyph_table.h"
#include "platform/gfx/image.h"

namespace nimbrel {

class CGlyphTableFont {
public:
    explicit CGlyphTableFont(const GlyphTableFace& face) : face_(face) {}

    int PixelSize() const { return face_.pixelSize; }
    int Ascent() const { return face_.ascent; }
    int Descent() const { return face_.descent; }
    // As CFont's: advance width, and the text drawn with its baseline starting at (x,
    // baselineY), one-bit or grey-level.
    int TextWidth(std::string_view utf8, bool antialiased) const;
    void Draw(CImage& image, int x, int baselineY, std::string_view utf8, Colour colour, const Rect* clip,
              bool antialiased) const;

    // The glyph of a code point, the missing-glyph box when the table lacks it; null only for
    // a table without the box.
    const GlyphTableGlyph* Find(uint32_t codePoint, bool antialiased) const;

private:
    const GlyphTableFace& face_;
};

}  // namespace nimbrel
