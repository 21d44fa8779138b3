// CImage storage, fills and block copies.
#include "platform/gfx/image.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace nimbrel {

bool CImage::Create(int width, int height, Colour fill)
{
    Reset();
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return false;
    if (width == 0 || height == 0) return true;
    try {
        pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void CImage::Reset()
{
    std::vector<Colour>().swap(pixels_);
    width_ = 0;
    height_ = 0;
}

void CImage::Fill(Colour c)
{
    std::fill(pixels_.begin(), pixels_.end(), c);
}

void CImage::FillRect(const Rect& r, Colour c)
{
    const int x0 = std::max(r.left, 0);
    const int y0 = std::max(r.top, 0);
    const int x1 = std::min(r.right, width_);
    const int y1 = std::min(r.bottom, height_);
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) std::fill(Row(y) + x0, Row(y) + x1, c);
}

void CImage::CopyFrom(const CImage& src, int sx, int sy, int width, int height, int dx, int dy)
{
    if (width <= 0 || height <= 0) return;
    // Work in 64 bits so that extreme positions cannot overflow while clipping.
    long long sx0 = sx, sy0 = sy, dx0 = dx, dy0 = dy, w = width, h = height;
    // Clip against the source.
    if (sx0 < 0) { dx0 -= sx0; w += sx0; sx0 = 0; }
    if (sy0 < 0) { dy0 -= sy0; h += sy0; sy0 = 0; }
    w = std::min(w, static_cast<long long>(src.width_) - sx0);
    h = std::min(h, static_cast<long long>(src.height_) - sy0);
    // Clip against the destination.
    if (dx0 < 0) { sx0 -= dx0; w += dx0; dx0 = 0; }
    if (dy0 < 0) { sy0 -= dy0; h += dy0; dy0 = 0; }
    w = std::min(w, static_cast<long long>(width_) - dx0);
    h = std::min(h, static_cast<long long>(height_) - dy0);
    if (w <= 0 || h <= 0) return;

    const size_t bytes = static_cast<size_t>(w) * sizeof(Colour);
    auto copyRow = [&](long long row) {
        std::memmove(Row(static_cast<int>(dy0 + row)) + dx0, src.Row(static_cast<int>(sy0 + row)) + sx0, bytes);
    };
    // Within one image, copy rows in the order that never overwrites rows still to be read.
    if (&src == this && dy0 > sy0)
        for (long long row = h - 1; row >= 0; --row) copyRow(row);
    else
        for (long long row = 0; row < h; ++row) copyRow(row);
}

bool CImage::AssignBlock(const CImage& src, int sx, int sy, int width, int height)
{
    if (width != width_ || height != height_ || Empty()) {
        if (!Create(width, height)) return false;
    } else if (sx < 0 || sy < 0 || static_cast<long long>(sx) + width > src.width_ ||
               static_cast<long long>(sy) + height > src.height_) {
        Fill(0);
    }
    CopyFrom(src, sx, sy, width, height, 0, 0);
    return true;
}

}  // namespace nimbrel
