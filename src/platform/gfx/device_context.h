// CDeviceContext: a software drawing context over a CImage in the manner of the host
// platform's drawing layer: a selected solid pen and brush, a current position, lines that
// leave out their end pixel, pixels, rectangle fills, aligned text and block copies.
// Every drawing operation stores colours with the top byte 0 (pen and text colours use RGB).
// Coordinates are logical: the origin is added to every position, and nothing is drawn outside
// the clip rectangle (device coordinates, always within the target). Windows paint through one
// context this way, each at its own origin and clipped to its own rectangle.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/gfx/font.h"
#include "platform/gfx/image.h"

namespace nimbrel {

// A solid pen; widths 0 and 1 draw one pixel, wider pens a square of that side per pixel.
struct CPen {
    Colour colour = 0;
    int width = 0;

    CPen() = default;
    explicit CPen(Colour c) : colour(c) {}
    CPen(Colour c, int w) : colour(c), width(w) {}
    bool operator==(const CPen&) const = default;
};

struct CBrush {
    Colour colour = 0;

    CBrush() = default;
    explicit CBrush(Colour c) : colour(c) {}
    bool operator==(const CBrush&) const = default;
};

// Text alignment flags, combined with |: one horizontal and one vertical choice.
enum TextAlign : unsigned {
    kAlignLeft = 0,
    kAlignRight = 2,
    kAlignCenter = 6,
    kAlignTop = 0,
    kAlignBottom = 8,
    kAlignBaseline = 24,
};
constexpr unsigned kAlignHorizontalMask = 6;
constexpr unsigned kAlignVerticalMask = 24;

enum class BackgroundMode { kTransparent, kOpaque };

// A line of a one-pixel pen with its own colour, in logical coordinates, drawn with its end
// pixel (see DrawThinLines).
struct ThinLine {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Colour colour = 0;
};

class CDeviceContext {
public:
    // Positions saturate at this magnitude so that arithmetic on them cannot overflow.
    static constexpr int kCoordinateLimit = 1 << 29;

    explicit CDeviceContext(CImage* target = nullptr) : target_(target) {}

    // Also resets the origin and the clip rectangle.
    void SetTarget(CImage* target);
    CImage* Target() const { return target_; }

    // The device position of logical (0, 0); each setter returns the previous value.
    Point SetOrigin(Point origin);
    Point Origin() const { return origin_; }
    // Drawing is limited to this device rectangle (intersected with the target); the whole
    // target when none was set. Returns the previous clip rectangle.
    Rect SetClipRect(const Rect& device);
    // The clip becomes the part of the current clip inside `logical` (given in logical
    // coordinates); returns the previous clip rectangle.
    Rect IntersectClipRect(const Rect& logical);
    void ResetClip();
    // The effective clip in device coordinates.
    Rect ClipRect() const;

    // Each Select returns the previous object so the caller can restore it.
    CPen SelectPen(const CPen& pen);
    const CPen& Pen() const { return pen_; }
    CBrush SelectBrush(const CBrush& brush);
    const CBrush& Brush() const { return brush_; }

    // Returns the previous position.
    Point MoveTo(int x, int y);
    Point CurrentPosition() const { return position_; }
    // Draws from the current position towards (x, y) with the current pen, every pixel but
    // the one at (x, y), and moves there. A zero-length line draws nothing.
    void LineTo(int x, int y);
    // Sets the pixels of the lines in order, each as MoveTo(x0, y0), LineTo(x1, y1),
    // LineTo(x1 + 1, y1) with a one-pixel pen of its RGB would (the last step sets the end
    // pixel), but only in device rows [rowBegin, rowEnd), and changes nothing else: neither
    // the pen nor the current position. Threads may draw bands of rows side by side.
    void DrawThinLines(const ThinLine* lines, size_t count, int rowBegin = -kCoordinateLimit,
                       int rowEnd = kCoordinateLimit) const;

    // kInvalidColour outside the target.
    Colour GetPixel(int x, int y) const;
    // Stores the RGB; returns the colour stored, or kInvalidColour outside the clip.
    Colour SetPixel(int x, int y, Colour c);

    // Right and bottom exclusive; clipped.
    void FillRect(const Rect& r, const CBrush& brush);
    void FillRect(const Rect& r) { FillRect(r, brush_); }

    // Each setter returns the previous value.
    unsigned SetTextAlign(unsigned align);
    unsigned TextAlignment() const { return align_; }
    Colour SetTextColour(Colour c);
    Colour TextColour() const { return textColour_; }
    BackgroundMode SetBackgroundMode(BackgroundMode mode);
    Colour SetBackgroundColour(Colour c);

    // Null selects the shared default font (loaded on the first text call).
    void SetFont(std::shared_ptr<CFont> font) { font_ = std::move(font); }
    CFont& Font();

    // Writes the text at (x, y) as the alignment says: x is its left edge, centre or right
    // edge; y its top, baseline or bottom. Without a usable font nothing is drawn.
    void TextOut(int x, int y, std::string_view utf8);
    // Width and height (ascent + descent) of the text's box; 0 x 0 without a usable font.
    Point TextExtent(std::string_view utf8);

    // Copies a `width` x `height` block of `src` starting at (sx, sy) to (x, y).
    void BitBlt(int x, int y, int width, int height, const CImage& src, int sx, int sy);

private:
    void Plot(int x, int y, Colour c, int size);
    void FillDevice(const Rect& device, Colour c);

    CImage* target_ = nullptr;
    Point origin_;
    Rect clip_;
    bool clipped_ = false;
    CPen pen_{0, 0};
    CBrush brush_{0x00FFFFFFu};
    Point position_;
    unsigned align_ = kAlignLeft | kAlignTop;
    Colour textColour_ = 0;
    Colour backgroundColour_ = 0x00FFFFFFu;
    BackgroundMode backgroundMode_ = BackgroundMode::kTransparent;
    std::shared_ptr<CFont> font_;
};

}  // namespace nimbrel
