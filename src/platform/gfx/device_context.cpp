// CDeviceContext: exact integer lines clipped to the target, fills, pixels and text.
#include "platform/gfx/device_context.h"

#include <algorithm>

namespace nimbrel {

namespace {

int Saturate(int v)
{
    return std::clamp(v, -CDeviceContext::kCoordinateLimit, CDeviceContext::kCoordinateLimit);
}

Rect Intersect(const Rect& a, const Rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

void CDeviceContext::SetTarget(CImage* target)
{
    target_ = target;
    origin_ = {};
    clipped_ = false;
}

Point CDeviceContext::SetOrigin(Point origin)
{
    const Point old = origin_;
    origin_ = {Saturate(origin.x), Saturate(origin.y)};
    return old;
}

Rect CDeviceContext::ClipRect() const
{
    const Rect bounds = target_ ? target_->Bounds() : Rect{};
    if (!clipped_) return bounds;
    Rect r = Intersect(clip_, bounds);
    if (r.IsEmpty()) r = {0, 0, 0, 0};
    return r;
}

Rect CDeviceContext::SetClipRect(const Rect& device)
{
    const Rect old = ClipRect();
    clip_ = device;
    clipped_ = true;
    return old;
}

Rect CDeviceContext::IntersectClipRect(const Rect& logical)
{
    const Rect device{Saturate(logical.left + origin_.x), Saturate(logical.top + origin_.y),
                      Saturate(logical.right + origin_.x), Saturate(logical.bottom + origin_.y)};
    const Rect old = ClipRect();
    clip_ = Intersect(old, device);
    clipped_ = true;
    return old;
}

void CDeviceContext::ResetClip() { clipped_ = false; }

void CDeviceContext::FillDevice(const Rect& device, Colour c)
{
    const Rect r = Intersect(device, ClipRect());
    if (!r.IsEmpty()) target_->FillRect(r, c);
}

CPen CDeviceContext::SelectPen(const CPen& pen)
{
    const CPen old = pen_;
    pen_ = pen;
    return old;
}

CBrush CDeviceContext::SelectBrush(const CBrush& brush)
{
    const CBrush old = brush_;
    brush_ = brush;
    return old;
}

Point CDeviceContext::MoveTo(int x, int y)
{
    const Point old = position_;
    position_ = {Saturate(x), Saturate(y)};
    return old;
}

// (x, y) in device coordinates.
void CDeviceContext::Plot(int x, int y, Colour c, int size)
{
    const int x0 = x - (size - 1) / 2;
    const int y0 = y - (size - 1) / 2;
    FillDevice({x0, y0, x0 + size, y0 + size}, c);
}

namespace {

// The pixel at major-axis step i (0 ≤ i < major length) lies at the minor offset
// floor((2·i·dmin + dmaj) / (2·dmaj)), the rounded ideal position with halves going away
// from the start. Working from that closed form lets a line start at its first step inside
// the clip, so a line with far-away ends costs no more than the part that is visible, and
// any part of the clip (a band of rows) gets exactly the pixels the whole line has there.
// `plot(x, y)` is called for each centre-line pixel inside the clip widened by `margin` on
// every side (a wide pen's reach).
template <typename Plot>
void WalkLine(Point from, Point to, const Rect& clip, long long margin, Plot plot)
{
    const long long dx = static_cast<long long>(to.x) - from.x;
    const long long dy = static_cast<long long>(to.y) - from.y;
    const long long adx = dx < 0 ? -dx : dx;
    const long long ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0) return;

    const bool xMajor = adx >= ady;
    const long long dmaj = xMajor ? adx : ady;
    const long long dmin = xMajor ? ady : adx;
    const long long smaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const long long smin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const long long maj0 = xMajor ? from.x : from.y;
    const long long min0 = xMajor ? from.y : from.x;
    const long long majLo = (xMajor ? clip.left : clip.top) - margin;
    const long long majHi = (xMajor ? clip.right : clip.bottom) - 1 + margin;
    const long long minLo = (xMajor ? clip.top : clip.left) - margin;
    const long long minHi = (xMajor ? clip.bottom : clip.right) - 1 + margin;

    long long first = 0, last = dmaj - 1;
    if (smaj > 0) {
        first = std::max(first, majLo - maj0);
        last = std::min(last, majHi - maj0);
    } else {
        first = std::max(first, maj0 - majHi);
        last = std::min(last, maj0 - majLo);
    }
    if (first > last) return;

    const long long den = 2 * dmaj;
    const long long num = 2 * first * dmin + dmaj;
    long long offset = num / den;
    long long rem = num % den;
    for (long long i = first; i <= last; ++i) {
        const long long minor = min0 + smin * offset;
        if (minor >= minLo && minor <= minHi) {
            const long long major = maj0 + smaj * i;
            plot(xMajor ? major : minor, xMajor ? minor : major);
        } else if ((smin > 0 && minor > minHi) || (smin < 0 && minor < minLo)) {
            break;  // the minor coordinate only moves further out from here
        }
        rem += 2 * dmin;
        if (rem >= den) {
            rem -= den;
            ++offset;
        }
    }
}

// The one-pixel line from `from` to `to` (device coordinates, end pixel left out) inside
// `clip`, which lies within the image.
void ThinLineTo(CImage& image, Point from, Point to, const Rect& clip, Colour colour)
{
    Colour* const pixels = image.Row(0);
    const long long width = image.Width();
    if (clip.Contains(from) && clip.Contains(to)) {
        // Every pixel lies between the ends, so the walk needs no test: the closed form
        // stepped from the start (offset 0, remainder dmaj).
        const long long dx = static_cast<long long>(to.x) - from.x;
        const long long dy = static_cast<long long>(to.y) - from.y;
        const long long adx = dx < 0 ? -dx : dx;
        const long long ady = dy < 0 ? -dy : dy;
        const bool xMajor = adx >= ady;
        const long long dmaj = xMajor ? adx : ady;
        const long long dmin = xMajor ? ady : adx;
        const long long xStep = dx < 0 ? -1 : 1;
        const long long yStep = dy < 0 ? -width : width;
        const long long majStep = xMajor ? xStep : yStep;
        const long long minStep = xMajor ? yStep : xStep;
        const long long den = 2 * dmaj;
        long long rem = dmaj;
        long long at = from.y * width + from.x;
        for (long long i = 0; i < dmaj; ++i) {
            pixels[at] = colour;
            at += majStep;
            rem += 2 * dmin;
            if (rem >= den) {
                rem -= den;
                at += minStep;
            }
        }
        return;
    }
    WalkLine(from, to, clip, 0, [&](long long x, long long y) { pixels[y * width + x] = colour; });
}

}  // namespace

void CDeviceContext::LineTo(int x, int y)
{
    x = Saturate(x);
    y = Saturate(y);
    const Point logicalFrom = position_;
    position_ = {x, y};
    if (!target_ || target_->Empty()) return;
    const Rect clip = ClipRect();
    if (clip.IsEmpty()) return;
    const Point from{logicalFrom.x + origin_.x, logicalFrom.y + origin_.y};
    const Point to{x + origin_.x, y + origin_.y};
    const Colour colour = RGBOf(pen_.colour);
    const int size = std::max(pen_.width, 1);
    if (size == 1) {
        ThinLineTo(*target_, from, to, clip, colour);
        return;
    }
    // Centre-line positions that can touch the clip rectangle: a wide pen reaches up to
    // `size` pixels beyond it.
    WalkLine(from, to, clip, size, [&](long long px, long long py) {
        Plot(static_cast<int>(px), static_cast<int>(py), colour, size);
    });
}

void CDeviceContext::DrawThinLines(const ThinLine* lines, size_t count, int rowBegin, int rowEnd) const
{
    if (count == 0 || !target_ || target_->Empty()) return;
    Rect clip = ClipRect();
    clip.top = std::max(clip.top, rowBegin);
    clip.bottom = std::min(clip.bottom, rowEnd);
    if (clip.IsEmpty()) return;
    for (size_t i = 0; i < count; ++i) {
        const ThinLine& line = lines[i];
        const Point from{Saturate(line.x0) + origin_.x, Saturate(line.y0) + origin_.y};
        const int x1 = Saturate(line.x1);
        const Point to{x1 + origin_.x, Saturate(line.y1) + origin_.y};
        // Every pixel, the end pixel too, lies in the box of the two ends.
        if (std::max(from.y, to.y) < clip.top || std::min(from.y, to.y) >= clip.bottom ||
            std::max(from.x, to.x) < clip.left || std::min(from.x, to.x) >= clip.right)
            continue;
        const Colour colour = RGBOf(line.colour);
        ThinLineTo(*target_, from, to, clip, colour);
        // The step one to the right sets the end pixel, unless the position cannot move.
        if (x1 < kCoordinateLimit && clip.Contains(to)) target_->Row(to.y)[to.x] = colour;
    }
}

Colour CDeviceContext::GetPixel(int x, int y) const
{
    if (!target_) return kInvalidColour;
    const long long dx = static_cast<long long>(x) + origin_.x, dy = static_cast<long long>(y) + origin_.y;
    if (dx < 0 || dy < 0 || dx >= target_->Width() || dy >= target_->Height()) return kInvalidColour;
    return target_->GetPixel(static_cast<int>(dx), static_cast<int>(dy));
}

Colour CDeviceContext::SetPixel(int x, int y, Colour c)
{
    if (!target_) return kInvalidColour;
    const Point d{Saturate(x) + origin_.x, Saturate(y) + origin_.y};
    if (!ClipRect().Contains(d)) return kInvalidColour;
    target_->SetPixel(d.x, d.y, RGBOf(c));
    return RGBOf(c);
}

void CDeviceContext::FillRect(const Rect& r, const CBrush& brush)
{
    if (!target_) return;
    const Rect device{Saturate(r.left) + origin_.x, Saturate(r.top) + origin_.y, Saturate(r.right) + origin_.x,
                      Saturate(r.bottom) + origin_.y};
    FillDevice(device, RGBOf(brush.colour));
}

unsigned CDeviceContext::SetTextAlign(unsigned align)
{
    const unsigned old = align_;
    align_ = align;
    return old;
}

Colour CDeviceContext::SetTextColour(Colour c)
{
    const Colour old = textColour_;
    textColour_ = c;
    return old;
}

BackgroundMode CDeviceContext::SetBackgroundMode(BackgroundMode mode)
{
    const BackgroundMode old = backgroundMode_;
    backgroundMode_ = mode;
    return old;
}

Colour CDeviceContext::SetBackgroundColour(Colour c)
{
    const Colour old = backgroundColour_;
    backgroundColour_ = c;
    return old;
}

CFont& CDeviceContext::Font()
{
    if (!font_) font_ = DefaultFont();
    return *font_;
}

Point CDeviceContext::TextExtent(std::string_view utf8)
{
    CFont& font = Font();
    if (!font.Ready()) return {0, 0};
    return {font.TextWidth(utf8), font.Height()};
}

void CDeviceContext::TextOut(int x, int y, std::string_view utf8)
{
    if (!target_) return;
    CFont& font = Font();
    if (!font.Ready()) return;
    const int width = font.TextWidth(utf8);
    const int ascent = font.Ascent();
    const int descent = font.Descent();

    long long left = static_cast<long long>(x) + origin_.x;
    switch (align_ & kAlignHorizontalMask) {
    case kAlignCenter: left -= width / 2; break;
    case kAlignRight: left -= width; break;
    default: break;
    }
    long long baseline = static_cast<long long>(y) + origin_.y;
    switch (align_ & kAlignVerticalMask) {
    case kAlignBaseline: break;
    case kAlignBottom: baseline -= descent; break;
    default: baseline += ascent; break;
    }
    left = std::clamp<long long>(left, -kCoordinateLimit, kCoordinateLimit);
    baseline = std::clamp<long long>(baseline, -kCoordinateLimit, kCoordinateLimit);
    const int l = static_cast<int>(left);
    const int b = static_cast<int>(baseline);
    const Rect clip = ClipRect();
    if (backgroundMode_ == BackgroundMode::kOpaque) FillDevice({l, b - ascent, l + width, b + descent}, RGBOf(backgroundColour_));
    font.Draw(*target_, l, b, utf8, textColour_, &clip);
}

void CDeviceContext::BitBlt(int x, int y, int width, int height, const CImage& src, int sx, int sy)
{
    if (!target_ || width <= 0 || height <= 0) return;
    // Clip the destination block to the clip rectangle, moving the source start with it.
    const Rect clip = ClipRect();
    long long dx = static_cast<long long>(x) + origin_.x, dy = static_cast<long long>(y) + origin_.y;
    long long w = width, h = height, sx0 = sx, sy0 = sy;
    if (dx < clip.left) { sx0 += clip.left - dx; w -= clip.left - dx; dx = clip.left; }
    if (dy < clip.top) { sy0 += clip.top - dy; h -= clip.top - dy; dy = clip.top; }
    w = std::min(w, clip.right - dx);
    h = std::min(h, clip.bottom - dy);
    if (w <= 0 || h <= 0) return;
    target_->CopyFrom(src, static_cast<int>(std::clamp<long long>(sx0, -kCoordinateLimit, kCoordinateLimit)),
                      static_cast<int>(std::clamp<long long>(sy0, -kCoordinateLimit, kCoordinateLimit)),
                      static_cast<int>(w), static_cast<int>(h), static_cast<int>(dx), static_cast<int>(dy));
}

}  // namespace nimbrel
