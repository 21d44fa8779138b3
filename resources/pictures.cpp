// Drawing the pictures: small shapes on the light grey face.
#include "resources/pictures.h"

#include <algorithm>
#include <cmath>

namespace nimbrel::resources {

namespace {

constexpr Colour kFace = MakeRGB(192, 192, 192);
constexpr Colour kBlack = MakeRGB(0, 0, 0);

void Box(CImage& img, int x0, int y0, int x1, int y1, Colour c) { img.FillRect({x0, y0, x1, y1}, c); }

// A triangle pointing right (dir 1) or left (-1), tip at `tipX`, `half` rows above and below
// `cy`; its base stands `half` columns behind the tip.
void Triangle(CImage& img, int tipX, int cy, int half, int dir, Colour c)
{
    const int baseX = tipX - dir * half;
    for (int dy = -half; dy <= half; ++dy) {
        const int len = half - std::abs(dy) + 1;
        for (int k = 0; k < len; ++k) img.SetPixel(baseX + dir * k, cy + dy, c);
    }
}

void Disc(CImage& img, double cx, double cy, double r, Colour fill, Colour edge)
{
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d <= r) img.SetPixel(x, y, d > r - 1.0 ? edge : fill);
        }
}

CImage Small(Picture picture)
{
    CImage img(16, 16, kFace);
    switch (picture) {
    case Picture::kReset:
        Box(img, 2, 4, 4, 13, kBlack);
        Triangle(img, 4, 8, 4, -1, kBlack);
        Triangle(img, 9, 8, 4, -1, kBlack);
        break;
    case Picture::kRecord:
        Disc(img, 7.5, 7.5, 5.0, MakeRGB(255, 0, 0), MakeRGB(128, 0, 0));
        break;
    case Picture::kPause:
        Box(img, 4, 3, 7, 13, kBlack);
        Box(img, 9, 3, 12, 13, kBlack);
        break;
    case Picture::kPlay:
        Triangle(img, 12, 8, 5, 1, MakeRGB(0, 96, 0));
        break;
    case Picture::kStep:
        Triangle(img, 9, 8, 4, 1, kBlack);
        Box(img, 10, 4, 12, 13, kBlack);
        Box(img, 3, 7, 5, 10, kBlack);
        break;
    case Picture::kPreviewOn:
    case Picture::kPreviewOff: {
        const bool on = picture == Picture::kPreviewOn;
        Box(img, 1, 2, 15, 12, kBlack);
        Box(img, 2, 3, 14, 11, on ? MakeRGB(0, 0, 0) : MakeRGB(96, 96, 96));
        if (on) {
            // A little wireframe and a few particles on the screen.
            for (int x = 3; x < 13; ++x) img.SetPixel(x, 9, MakeRGB(0, 255, 0));
            for (int k = 0; k < 5; ++k) img.SetPixel(4 + k, 8 - k, MakeRGB(0, 255, 0));
            img.SetPixel(10, 5, MakeRGB(255, 255, 0));
            img.SetPixel(11, 7, MakeRGB(255, 255, 0));
            img.SetPixel(12, 4, MakeRGB(255, 255, 0));
        }
        Box(img, 6, 12, 10, 13, kBlack);
        Box(img, 4, 13, 12, 14, kBlack);
        break;
    }
    default: break;
    }
    return img;
}

CImage Large(Picture picture)
{
    CImage img(48, 48, kFace);
    if (picture == Picture::kAboutFountain) {
        Disc(img, 23.5, 23.5, 23.0, MakeRGB(0, 0, 96), kBlack);
        // Particles thrown up from a nozzle and falling back: parabolas of dots.
        for (int arc = -3; arc <= 3; ++arc) {
            const double vx = arc * 0.9;
            for (double t = 0.3; t < 7.0; t += 0.45) {
                const int x = static_cast<int>(std::lround(23.5 + vx * t));
                const int y = static_cast<int>(std::lround(36.0 - 8.0 * t + 1.1 * t * t));
                if (std::hypot(x - 23.5, y - 23.5) < 21.0)
                    img.SetPixel(x, y, arc == 0 ? MakeRGB(255, 255, 255) : MakeRGB(255, 224, 96));
            }
        }
        Box(img, 21, 37, 27, 41, MakeRGB(160, 160, 160));
    } else {
        // A wireframe box seen in perspective with a camera's view lines.
        const Colour c = MakeRGB(0, 0, 128);
        const auto line = [&](int x0, int y0, int x1, int y1) {
            const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
            for (int i = 0; i <= n; ++i)
                img.SetPixel(x0 + (x1 - x0) * i / std::max(n, 1), y0 + (y1 - y0) * i / std::max(n, 1), c);
        };
        line(8, 16, 30, 16);
        line(30, 16, 30, 38);
        line(30, 38, 8, 38);
        line(8, 38, 8, 16);
        line(16, 8, 38, 8);
        line(38, 8, 38, 30);
        line(8, 16, 16, 8);
        line(30, 16, 38, 8);
        line(30, 38, 38, 30);
        Disc(img, 19.0, 27.0, 3.0, MakeRGB(255, 0, 0), MakeRGB(128, 0, 0));
    }
    return img;
}

}  // namespace

CImage MakePicture(Picture picture, int scale)
{
    CImage base = picture == Picture::kAboutFountain || picture == Picture::kAboutEmblem ? Large(picture)
                                                                                            : Small(picture);
    if (picture == Picture::kStepBack) {
        // Step's picture turned to face the other way.
        const CImage step = Small(Picture::kStep);
        for (int y = 0; y < step.Height(); ++y)
            for (int x = 0; x < step.Width(); ++x) base.SetPixel(step.Width() - 1 - x, y, step.GetPixel(x, y));
    }
    scale = std::clamp(scale, 1, 8);
    if (scale == 1) return base;
    CImage big(base.Width() * scale, base.Height() * scale);
    for (int y = 0; y < big.Height(); ++y)
        for (int x = 0; x < big.Width(); ++x) big.SetPixel(x, y, base.GetPixel(x / scale, y / scale));
    return big;
}

}  // namespace nimbrel::resources
