// CFont: one outline font at one pixel size, rendered with FreeType into CImage pictures.
// The face is loaded on first use; a font that cannot be loaded is reported once and every
// text call is then a quiet no-op, so a machine without the font still draws everything else.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/gfx/image.h"

namespace nimbrel {

class CFont {
public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // About the cell height of a small dialog font.
    static constexpr int kDefaultPixelSize = 11;

    // Receives the one message about a font that could not be loaded.
    using ReportFn = std::function<void(const std::string& message)>;

    // Without a report function the message goes to standard error.
    explicit CFont(std::string path = kDefaultPath, int pixelSize = kDefaultPixelSize, ReportFn report = {});
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    const std::string& Path() const { return path_; }
    int PixelSize() const { return pixelSize_; }

    // Loads the face on the first call; false when it could not be loaded.
    bool Ready();

    // Hard one-bit glyphs (the default: every text pixel has exactly the text colour, as on
    // the host platform's dialogs) or grey-level edges.
    void SetAntialiased(bool on);

    // Line metrics in pixels: ascent above the baseline, descent below it (positive), and
    // their sum. All 0 without a face.
    int Ascent();
    int Descent();
    int Height() { return Ascent() + Descent(); }

    // Advance width of a UTF-8 text in pixels.
    int TextWidth(std::string_view utf8);

    // Draws the text with its baseline starting at (x, baselineY), blending the colour's RGB
    // by glyph coverage; the stored top byte is 0 like every other drawing operation. Pixels
    // outside `clip` (when given) are left alone.
    void Draw(CImage& image, int x, int baselineY, std::string_view utf8, Colour colour, const Rect* clip = nullptr);

private:
    struct Impl;
    bool LoadLocked();

    std::string path_;
    int pixelSize_;
    ReportFn report_;
    std::mutex mutex_;
    std::unique_ptr<Impl> impl_;
    bool tried_ = false;
    bool antialiased_ = false;
};

// The font that drawing contexts use unless they are given another: the path set by
// SetDefaultFontPath (the system's DejaVu Sans unless changed) at the default size.
std::shared_ptr<CFont> DefaultFont();
// Later calls of DefaultFont() load the new path; fonts already handed out stay as they are.
void SetDefaultFontPath(std::string path);
std::string DefaultFontPath();

}  // namespace nimbrel
