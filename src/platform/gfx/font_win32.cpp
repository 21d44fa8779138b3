// CFont without FreeType: the face of the glyph table at the font's pixel size. The table is
// made from the default font, so the path only names the font; a size the table lacks is
// reported once and its text is not drawn, as a font that cannot be loaded.
#include "platform/gfx/font.h"

#include <cstdio>

#include "platform/gfx/glyph_table_font.h"

namespace nimbrel {

struct CFont::Impl {
    explicit Impl(const GlyphTableFace& face) : font(face) {}
    CGlyphTableFont font;
};

CFont::CFont(std::string path, int pixelSize, ReportFn report)
    : path_(std::move(path)), pixelSize_(pixelSize > 0 ? pixelSize : kDefaultPixelSize), report_(std::move(report))
{
}

CFont::~CFont() = default;

bool CFont::LoadLocked()
{
    if (tried_) return impl_ != nullptr;
    tried_ = true;
    if (const GlyphTableFace* face = FindGlyphTableFace(pixelSize_)) {
        impl_ = std::make_unique<Impl>(*face);
        return true;
    }
    const std::string message = "cannot load the font \"" + path_ + "\": its glyph table has no size " +
                                std::to_string(pixelSize_) + "; text is not drawn";
    if (report_)
        report_(message);
    else
        std::fprintf(stderr, "nimbrel: %s\n", message.c_str());
    return false;
}

bool CFont::Ready()
{
    std::lock_guard lock(mutex_);
    return LoadLocked();
}

void CFont::SetAntialiased(bool on)
{
    std::lock_guard lock(mutex_);
    antialiased_ = on;
}

int CFont::Ascent()
{
    std::lock_guard lock(mutex_);
    return LoadLocked() ? impl_->font.Ascent() : 0;
}

int CFont::Descent()
{
    std::lock_guard lock(mutex_);
    return LoadLocked() ? impl_->font.Descent() : 0;
}

int CFont::TextWidth(std::string_view utf8)
{
    std::lock_guard lock(mutex_);
    return LoadLocked() ? impl_->font.TextWidth(utf8, antialiased_) : 0;
}

void CFont::Draw(CImage& image, int x, int baselineY, std::string_view utf8, Colour colour, const Rect* clip)
{
    std::lock_guard lock(mutex_);
    if (LoadLocked()) impl_->font.Draw(image, x, baselineY, utf8, colour, clip, antialiased_);
}

}  // namespace nimbrel
