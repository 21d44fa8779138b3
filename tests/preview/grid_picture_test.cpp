// The ground grid seen from the default view, written as a PNG and checked pixel by pixel
// against a plain pinhole model of that view.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/gfx/font.h"
#include "files/png_file.h"
#include "preview/grid_drawable.h"
#include "preview/preview_renderer.h"

using namespace nimbrel;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr Colour kBackground = MakeRGB(128, 128, 128);
constexpr Colour kGridColour = MakeRGB(200, 30, 60);

// The default view is a pinhole at (0, 1, -4) looking along +z with a vertical half angle of
// 45 degrees; its window is widened by (width + 1) / (height + 1) to the viewport's shape.
Point Pinhole(double x, double y, double z)
{
    const double r = (kWidth + 1.0) / (kHeight + 1.0);
    const double depth = z + 4.0;
    const double sx = kWidth / 2.0 + (kWidth / 2.0) * x / (r * depth);
    const double sy = kHeight / 2.0 + (kHeight / 2.0) * (y - 1.0) / depth;
    return {static_cast<int>(sx + 0.5), kHeight - static_cast<int>(sy + 0.5)};
}

}  // namespace

TEST(GridPicture, DefaultViewOfTheGroundGrid)
{
    const double spacing = 1.0;
    const uint16_t count = 5;
    const CPen pen(kGridColour, 0);
    CGridDrawable grid;
    grid.SetSettings(&spacing, &count);
    grid.SetPen(&pen);

    CPreviewRenderer renderer;
    ASSERT_TRUE(renderer.CreateOffscreen({0, 0, kWidth, kHeight}));
    renderer.SetCurrentView(nullptr);
    renderer.DrawList().Insert(&grid, "Grid", 10);
    renderer.Redraw();
    CImage picture(kWidth, kHeight, 0);
    ASSERT_TRUE(renderer.Present(picture, 0, 0));
    // The grid restores the pen and the text settings it changed.
    EXPECT_EQ(renderer.OffscreenContext().Pen(), CPen());
    EXPECT_EQ(renderer.OffscreenContext().TextColour(), 0u);

    const auto dir = std::filesystem::temp_directory_path() / ("nimbrel_grid_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "grid.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(file, picture, PngChannels::kRgb, &error)) << error;
    CImage back;
    ASSERT_TRUE(ReadPng(file, back, false, &error)) << error;
    std::filesystem::remove_all(dir);
    ASSERT_EQ(back.Width(), kWidth);
    ASSERT_EQ(back.Height(), kHeight);

    // Sky and the floor between far-apart lines near the viewer.
    for (Point corner : {Point{0, 0}, Point{kWidth - 1, 0}, Point{0, kHeight - 1}, Point{kWidth - 1, kHeight - 1}})
        EXPECT_EQ(back.GetPixel(corner.x, corner.y), kBackground) << corner.x << ", " << corner.y;
    EXPECT_EQ(back.GetPixel(100, 100), kBackground);

    // Crossings of grid lines: the origin and (2, 0, 1).
    const Point origin = Pinhole(0, 0, 0);
    const Point other = Pinhole(2, 0, 1);
    EXPECT_EQ(origin, (Point{160, 150}));
    EXPECT_EQ(back.GetPixel(origin.x, origin.y), kGridColour);
    EXPECT_EQ(back.GetPixel(other.x, other.y), kGridColour);
    // The line z = 0 runs straight across at the origin's row, the line x = 0 straight down.
    const Point zRowLeft = Pinhole(-5, 0, 0), zRowRight = Pinhole(5, 0, 0);
    EXPECT_EQ(zRowLeft.y, origin.y);
    for (int x = zRowLeft.x; x <= zRowRight.x; ++x) ASSERT_EQ(back.GetPixel(x, origin.y), kGridColour) << x;
    const Point farEnd = Pinhole(0, 0, 5);
    for (int y = farEnd.y; y < kHeight; ++y) ASSERT_EQ(back.GetPixel(origin.x, y), kGridColour) << y;
    EXPECT_EQ(back.GetPixel(origin.x, farEnd.y - 1), kBackground);
    // Just beside a line is floor.
    EXPECT_EQ(back.GetPixel(origin.x + 3, origin.y - 3), kBackground);

    // "+Z" stands on its baseline, centred above the far end of the x = 0 line, in the pen's
    // colour; the other labels lie outside the view.
    if (!DefaultFont()->Ready()) GTEST_SKIP() << "the system font is not installed";
    const Point label = Pinhole(0, 0, 6);
    EXPECT_EQ(label, (Point{160, 132}));
    int exact = 0, inked = 0;
    for (int y = 0; y <= label.y; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Colour c = back.GetPixel(x, y);
            if (c == kBackground) continue;
            ++inked;
            exact += c == kGridColour;
            EXPECT_TRUE(std::abs(x - label.x) <= 15 && label.y - y <= 12) << x << ", " << y;
        }
    EXPECT_GE(exact, 6);
    EXPECT_GE(inked, exact);
}

TEST(GridPicture, GridWithoutSettingsOrPenIsHarmless)
{
    CPreviewRenderer renderer;
    ASSERT_TRUE(renderer.CreateOffscreen({0, 0, 40, 30}));
    renderer.SetCurrentView(nullptr);
    CGridDrawable grid;
    renderer.DrawList().Insert(&grid, "Grid", 10);
    renderer.Redraw();
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) inked += renderer.Offscreen().GetPixel(x, y) != kBackground;
    EXPECT_EQ(inked, 0);

    // With settings but no pen the current pen draws and the labels are black.
    const double spacing = 1.0;
    const uint16_t count = 5;
    grid.SetSettings(&spacing, &count);
    renderer.OffscreenContext().SelectPen(CPen(MakeRGB(0, 255, 0), 0));
    renderer.Redraw();
    int green = 0;
    for (Colour c : renderer.Offscreen().Pixels()) green += c == MakeRGB(0, 255, 0);
    EXPECT_GT(green, 40);
    EXPECT_EQ(renderer.OffscreenContext().Pen(), CPen(MakeRGB(0, 255, 0), 0));
}
