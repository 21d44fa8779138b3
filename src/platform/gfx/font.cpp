// CFont on FreeType: face loading, a per-font glyph cache and glyph blending.
#include "platform/gfx/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "platform/gfx/font_text.h"

namespace nimbrel {

struct CFont::Impl {
    struct Glyph {
        int left = 0;      // bitmap offset right of the pen
        int top = 0;       // bitmap rows above the baseline
        int advance = 0;   // pixels
        int width = 0;
        int rows = 0;
        std::vector<unsigned char> coverage;  // width * rows, 0..255
    };

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascent = 0;
    int descent = 0;
    bool antialiased = false;
    std::unordered_map<uint32_t, Glyph> glyphs;

    ~Impl()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    const Glyph& GetGlyph(uint32_t cp)
    {
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        const FT_Int32 flags = FT_LOAD_RENDER |
                               (antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
        if (FT_Load_Char(face, cp, flags) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            g.width = static_cast<int>(bm.width);
            g.rows = static_cast<int>(bm.rows);
            g.coverage.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
            const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
            for (int y = 0; y < g.rows; ++y) {
                // A negative pitch means the rows are stored bottom-up.
                const int srcRow = bm.pitch < 0 ? g.rows - 1 - y : y;
                const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(srcRow) * pitch;
                for (int x = 0; x < g.width; ++x) {
                    unsigned v = 0;
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                        v = (row[x >> 3] & (0x80u >> (x & 7))) ? 255u : 0u;
                    else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                        v = bm.num_grays > 1 ? row[x] * 255u / static_cast<unsigned>(bm.num_grays - 1) : row[x];
                    g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] =
                        static_cast<unsigned char>(v);
                }
            }
        }
        return glyphs.emplace(cp, std::move(g)).first->second;
    }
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
    auto impl = std::make_unique<Impl>();
    impl->antialiased = antialiased_;
    std::string reason;
    FT_Error err = FT_Init_FreeType(&impl->library);
    if (err != 0) {
        impl->library = nullptr;
        reason = "the font engine could not start";
    } else {
        err = FT_New_Face(impl->library, path_.c_str(), 0, &impl->face);
        if (err != 0) {
            impl->face = nullptr;
            std::error_code ec;
            reason = std::filesystem::exists(path_, ec) ? "not a readable font (FreeType error " + std::to_string(err) + ")"
                                                        : "no such file";
        } else if ((err = FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(pixelSize_))) != 0) {
            reason = "the size cannot be set (FreeType error " + std::to_string(err) + ")";
        }
    }
    if (!reason.empty()) {
        const std::string message = "cannot load the font \"" + path_ + "\": " + reason + "; text is not drawn";
        if (report_)
            report_(message);
        else
            std::fprintf(stderr, "nimbrel: %s\n", message.c_str());
        return false;
    }
    const FT_Size_Metrics& m = impl->face->size->metrics;
    impl->ascent = static_cast<int>((m.ascender + 32) >> 6);
    impl->descent = static_cast<int>((-m.descender + 32) >> 6);
    impl_ = std::move(impl);
    return true;
}

bool CFont::Ready()
{
    std::lock_guard lock(mutex_);
    return LoadLocked();
}

void CFont::SetAntialiased(bool on)
{
    std::lock_guard lock(mutex_);
    if (on == antialiased_) return;
    antialiased_ = on;
    if (impl_) {
        impl_->antialiased = on;
        impl_->glyphs.clear();
    }
}

int CFont::Ascent()
{
    std::lock_guard lock(mutex_);
    return LoadLocked() ? impl_->ascent : 0;
}

int CFont::Descent()
{
    std::lock_guard lock(mutex_);
    return LoadLocked() ? impl_->descent : 0;
}

int CFont::TextWidth(std::string_view utf8)
{
    std::lock_guard lock(mutex_);
    if (!LoadLocked()) return 0;
    int width = 0;
    for (size_t i = 0; i < utf8.size();) width += impl_->GetGlyph(NextCodePoint(utf8, i)).advance;
    return width;
}

void CFont::Draw(CImage& image, int x, int baselineY, std::string_view utf8, Colour colour, const Rect* clip)
{
    std::lock_guard lock(mutex_);
    if (!LoadLocked()) return;
    Rect bounds = image.Bounds();
    if (clip)
        bounds = {std::max(bounds.left, clip->left), std::max(bounds.top, clip->top), std::min(bounds.right, clip->right),
                  std::min(bounds.bottom, clip->bottom)};
    if (bounds.IsEmpty()) return;
    const unsigned r = RedOf(colour), g = GreenOf(colour), b = BlueOf(colour);
    long long penX = x;
    for (size_t i = 0; i < utf8.size();) {
        const Impl::Glyph& glyph = impl_->GetGlyph(NextCodePoint(utf8, i));
        const long long gx = penX + glyph.left;
        const long long gy = static_cast<long long>(baselineY) - glyph.top;
        for (int row = 0; row < glyph.rows; ++row) {
            const long long py = gy + row;
            if (py < bounds.top || py >= bounds.bottom) continue;
            Colour* dst = image.Row(static_cast<int>(py));
            const unsigned char* cov = glyph.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(glyph.width);
            for (int col = 0; col < glyph.width; ++col) {
                const long long px = gx + col;
                const unsigned a = cov[col];
                if (a == 0 || px < bounds.left || px >= bounds.right) continue;
                Colour& d = dst[px];
                d = a == 255 ? RGBOf(colour)
                             : MakeRGB(BlendChannel(RedOf(d), r, a), BlendChannel(GreenOf(d), g, a), BlendChannel(BlueOf(d), b, a));
            }
        }
        penX += glyph.advance;
    }
}

}  // namespace nimbrel
