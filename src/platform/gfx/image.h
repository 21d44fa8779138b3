// CImage: an offscreen 32-bit picture of 0xAABBGGRR colours (red in the low byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/colour.h"

// Point and Rect (half-open: right and bottom lie just outside) are the window framework's
// value types, shared so that controls and the preview draw with the same ones.
#include "platform/ui/ui_types.h"

namespace nimbrel {

class CImage {
public:
    // Sides above this are refused, so a bad size can never ask for gigabytes.
    static constexpr int kMaxSide = 16384;

    CImage() = default;
    // An image that could not be made is empty (Width() == 0); use Create to learn why.
    CImage(int width, int height, Colour fill = 0) { Create(width, height, fill); }

    // Replaces the contents. False (and an empty image) for a negative or too large size or
    // when memory runs out; a zero side gives an empty image and true.
    bool Create(int width, int height, Colour fill = 0);
    void Reset();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    bool Contains(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }
    Rect Bounds() const { return {0, 0, width_, height_}; }

    Colour GetPixel(int x, int y) const
    {
        return Contains(x, y) ? pixels_[Index(x, y)] : kInvalidColour;
    }
    // Stores all 32 bits; positions outside the image are ignored.
    void SetPixel(int x, int y, Colour c)
    {
        if (Contains(x, y)) pixels_[Index(x, y)] = c;
    }

    Colour* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    const Colour* Row(int y) const
    {
        return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    }
    const std::vector<Colour>& Pixels() const { return pixels_; }

    void Fill(Colour c);
    // Fills the part of `r` that lies inside the image.
    void FillRect(const Rect& r, Colour c);
    // Copies the `width` x `height` block at (sx, sy) of `src` to (dx, dy), both sides clipped
    // to their images. `src` may be this image, even with overlapping blocks.
    void CopyFrom(const CImage& src, int sx, int sy, int width, int height, int dx, int dy);
    // Becomes a `width` x `height` image holding the block at (sx, sy) of `src` (0 where the
    // block leaves `src`), keeping its storage when its size stays. `src` must be another
    // image. False (and an empty image) as Create.
    bool AssignBlock(const CImage& src, int sx, int sy, int width, int height);

private:
    size_t Index(int x, int y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Colour> pixels_;
};

}  // namespace nimbrel
