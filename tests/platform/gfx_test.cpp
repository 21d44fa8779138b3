// The drawing device: lines and their end pixel, pens, clipping, fills and copies, text
// alignment, a missing font, PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "files/png_file.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/gfx/png_io.h"

using namespace nimbrel;

namespace {

constexpr Colour kWhite = MakeRGB(255, 255, 255);
constexpr Colour kInk = MakeRGB(10, 20, 30);

int CountColour(const CImage& image, Colour c)
{
    int n = 0;
    for (Colour p : image.Pixels()) n += p == c;
    return n;
}

// Bounding box of the pixels that are not `background`: left, top, right, bottom inclusive.
Rect InkBox(const CImage& image, Colour background)
{
    Rect box{image.Width(), image.Height(), -1, -1};
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.GetPixel(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

class TempDir {
public:
    TempDir()
    {
        path_ = std::filesystem::temp_directory_path() /
                ("nimbrel_gfx_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

}  // namespace

TEST(DeviceContext, LineLeavesOutItsEndPixelInEveryDirection)
{
    const Point from{20, 20};
    const Point ends[] = {{30, 24}, {24, 30}, {16, 31}, {9, 23}, {10, 16}, {17, 8}, {25, 11}, {33, 17},
                          {28, 20}, {20, 12}, {12, 12}, {28, 28}};
    for (const Point& to : ends) {
        SCOPED_TRACE(testing::Message() << "to (" << to.x << ", " << to.y << ")");
        CImage image(40, 40, kWhite);
        CDeviceContext dc(&image);
        dc.SelectPen(CPen(kInk, 0));
        dc.MoveTo(from.x, from.y);
        dc.LineTo(to.x, to.y);
        EXPECT_EQ(image.GetPixel(from.x, from.y), kInk);
        EXPECT_EQ(image.GetPixel(to.x, to.y), kWhite);
        EXPECT_EQ(dc.CurrentPosition(), to);
        // One pixel per step along the major axis, the end excluded.
        EXPECT_EQ(CountColour(image, kInk), std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)));
    }
    // A line of no length draws nothing.
    CImage image(8, 8, kWhite);
    CDeviceContext dc(&image);
    dc.MoveTo(3, 3);
    dc.LineTo(3, 3);
    EXPECT_EQ(CountColour(image, kWhite), 64);
}

TEST(DeviceContext, PenWidthZeroIsOnePixelAndWiderPensAreThicker)
{
    for (int width : {0, 1, 3}) {
        CImage image(20, 20, kWhite);
        CDeviceContext dc(&image);
        dc.SelectPen(CPen(MakeRGBA(10, 20, 30, 0xEE), width));
        dc.MoveTo(2, 10);
        dc.LineTo(17, 10);
        int column = 0;
        for (int y = 0; y < 20; ++y) column += image.GetPixel(8, y) != kWhite;
        EXPECT_EQ(column, std::max(width, 1)) << "width " << width;
        // The pen's top byte is not stored.
        EXPECT_EQ(image.GetPixel(8, 10), kInk);
    }
}

TEST(DeviceContext, ClippedLinesHitExactlyThePixelsOfTheWholeLine)
{
    // The same lines drawn whole into a large image and with far-away ends into a small one.
    const struct {
        Point a, b;
    } lines[] = {{{-300, -100}, {400, 250}}, {{50, -700}, {-20, 900}}, {{-5, 63}, {70, -2}}, {{200, 30}, {-150, 31}}};
    constexpr int kOffset = 1000;
    for (const auto& line : lines) {
        CImage whole(2200, 2200, kWhite);
        CDeviceContext big(&whole);
        big.MoveTo(line.a.x + kOffset, line.a.y + kOffset);
        big.LineTo(line.b.x + kOffset, line.b.y + kOffset);

        CImage small(64, 64, kWhite);
        CDeviceContext dc(&small);
        dc.MoveTo(line.a.x, line.a.y);
        dc.LineTo(line.b.x, line.b.y);
        int inked = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                ASSERT_EQ(small.GetPixel(x, y), whole.GetPixel(x + kOffset, y + kOffset)) << x << ", " << y;
                inked += small.GetPixel(x, y) != kWhite;
            }
        EXPECT_GT(inked, 0);
    }
    // Ends at the coordinate limit: nothing overflows and only the visible part is walked.
    CImage image(32, 32, kWhite);
    CDeviceContext dc(&image);
    dc.MoveTo(-2147483647, 16);
    dc.LineTo(2147483647, 16);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(image.GetPixel(x, 16), 0u);
}

// DrawThinLines, whole or band by band, sets the pixels that MoveTo, LineTo and the step to
// the right after it set, in the same order (overlapping lines of other colours show it),
// through an origin and a clip, with ends far away, at the coordinate limit or coinciding.
TEST(DeviceContext, ThinLinesInBandsArePenLinesWithTheirEndPixel)
{
    constexpr int kLimit = 2147483647;
    std::vector<ThinLine> lines = {
        {5, 5, 40, 22, MakeRGB(1, 0, 0)},     {40, 22, 5, 5, MakeRGB(2, 0, 0)},
        {-300, 10, 400, 30, MakeRGB(3, 0, 0)}, {20, -900, 25, 900, MakeRGB(4, 0, 0)},
        {12, 12, 12, 12, MakeRGB(5, 0, 0)},   {-kLimit, 16, kLimit, 16, MakeRGB(6, 0, 0)},
        {30, 3, kLimit, 3, MakeRGB(7, 0, 0)}, {47, 31, 47, 31, MakeRGB(8, 0, 0)},
        {47, 0, 0, 31, MakeRGBA(9, 0, 0, 0xEE)},
    };
    for (int i = 0; i < 60; ++i)
        lines.push_back({(i * 37) % 70 - 10, (i * 23) % 50 - 8, (i * 53) % 70 - 10, (i * 31) % 50 - 8,
                         MakeRGB(10 + i, 20, 30)});

    for (bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "origin and clip" : "whole image");
        CImage expected(48, 32, kWhite);
        CDeviceContext calls(&expected);
        CImage image(48, 32, kWhite);
        CDeviceContext dc(&image);
        if (framed) {
            for (CDeviceContext* c : {&calls, &dc}) {
                c->SetOrigin({-4, 3});
                c->SetClipRect({2, 4, 41, 29});
            }
        }
        for (const ThinLine& line : lines) {
            calls.SelectPen(CPen(line.colour, 0));
            calls.MoveTo(line.x0, line.y0);
            calls.LineTo(line.x1, line.y1);
            calls.LineTo(calls.CurrentPosition().x + 1, line.y1);
        }
        dc.SelectPen(CPen(kInk, 5));
        dc.MoveTo(1, 2);
        for (int band : {1, 3, 7, 32}) {
            SCOPED_TRACE(testing::Message() << "bands of " << band << " rows");
            image.Fill(kWhite);
            for (int top = -2; top < 34; top += band) dc.DrawThinLines(lines.data(), lines.size(), top, top + band);
            EXPECT_TRUE(image.Pixels() == expected.Pixels());
        }
        // Neither the pen nor the position changes.
        EXPECT_EQ(dc.Pen(), CPen(kInk, 5));
        EXPECT_EQ(dc.CurrentPosition(), (Point{1, 2}));
    }
}

TEST(DeviceContext, PixelsFillsAndCopiesStayInsideTheirImages)
{
    CImage image(10, 8, kWhite);
    CDeviceContext dc(&image);
    EXPECT_EQ(dc.GetPixel(-1, 0), kInvalidColour);
    EXPECT_EQ(dc.GetPixel(10, 0), kInvalidColour);
    EXPECT_EQ(dc.SetPixel(10, 8, kInk), kInvalidColour);
    EXPECT_EQ(dc.SetPixel(4, 5, MakeRGBA(10, 20, 30, 0x80)), kInk);
    EXPECT_EQ(dc.GetPixel(4, 5), kInk);

    // Right and bottom are exclusive; the part outside is dropped.
    image.Fill(kWhite);
    dc.FillRect({-3, 6, 2, 100}, CBrush(kInk));
    EXPECT_EQ(CountColour(image, kInk), 2 * 2);
    EXPECT_EQ(image.GetPixel(1, 7), kInk);
    EXPECT_EQ(image.GetPixel(2, 7), kWhite);

    CImage source(4, 4, 0);
    source.SetPixel(0, 0, 1);
    source.SetPixel(3, 3, 2);
    image.Fill(kWhite);
    dc.BitBlt(-1, -1, 4, 4, source, 0, 0);  // the top row and left column fall off
    EXPECT_EQ(image.GetPixel(2, 2), 2u);
    EXPECT_EQ(CountColour(image, 0) + CountColour(image, 2), 9);
    dc.BitBlt(8, 6, 100, 100, source, 2, 2);
    EXPECT_EQ(image.GetPixel(9, 7), 2u);

    // A block assigned into an image of its size keeps the storage; where it leaves its
    // source the image is 0, also when it held other pixels there before.
    CImage block(3, 3, kWhite);
    const Colour* storage = block.Pixels().data();
    ASSERT_TRUE(block.AssignBlock(source, 2, 2, 3, 3));
    EXPECT_EQ(block.Pixels().data(), storage);
    EXPECT_EQ(block.GetPixel(1, 1), 2u);
    EXPECT_EQ(CountColour(block, 0), 8);
    ASSERT_TRUE(block.AssignBlock(source, 0, 0, 2, 1));
    EXPECT_EQ(block.Width(), 2);
    EXPECT_EQ(block.GetPixel(0, 0), 1u);

    // Drawing without a target, and creating absurd images, are harmless.
    CDeviceContext none;
    none.MoveTo(0, 0);
    none.LineTo(5, 5);
    none.TextOut(0, 0, "x");
    CImage huge;
    EXPECT_FALSE(huge.Create(-1, 10));
    EXPECT_FALSE(huge.Create(CImage::kMaxSide + 1, 1));
    EXPECT_TRUE(huge.Empty());
}

TEST(DeviceContext, TextFollowsItsAlignment)
{
    auto font = std::make_shared<CFont>();
    if (!font->Ready()) GTEST_SKIP() << "the system font is not installed";
    auto draw = [&](unsigned align) {
        CImage image(120, 60, kWhite);
        CDeviceContext dc(&image);
        dc.SetFont(font);
        dc.SetTextColour(kInk);
        dc.SetTextAlign(align);
        dc.TextOut(60, 30, "Hg");
        return InkBox(image, kWhite);
    };
    const Rect top = draw(kAlignTop | kAlignLeft);
    const Rect baseline = draw(kAlignBaseline | kAlignLeft);
    const Rect bottom = draw(kAlignBottom | kAlignLeft);
    // Top: the text hangs below y. Baseline: "H" stands on y and the "g" reaches below it.
    EXPECT_GE(top.top, 30);
    EXPECT_LT(baseline.top, 30);
    EXPECT_GT(baseline.bottom, 30);
    EXPECT_LE(bottom.bottom, 30);
    EXPECT_LT(bottom.bottom, baseline.bottom);
    // Left starts at x, right ends at x, centre straddles it.
    const Rect left = baseline;
    const Rect right = draw(kAlignBaseline | kAlignRight);
    const Rect centre = draw(kAlignBaseline | kAlignCenter);
    EXPECT_GE(left.left, 60);
    EXPECT_LE(right.right, 60);
    EXPECT_LT(centre.left, 60);
    EXPECT_GT(centre.right, 60);
    EXPECT_EQ(centre.top, left.top);

    // The text colour is used; an opaque background fills the text's box.
    CImage image(120, 60, kWhite);
    CDeviceContext dc(&image);
    dc.SetFont(font);
    dc.SetTextColour(kInk);
    dc.SetBackgroundMode(BackgroundMode::kOpaque);
    dc.SetBackgroundColour(MakeRGB(0, 0, 255));
    dc.TextOut(10, 10, "H");
    EXPECT_GT(CountColour(image, kInk), 5);
    const Point extent = dc.TextExtent("H");
    EXPECT_EQ(image.GetPixel(10, 10), MakeRGB(0, 0, 255));
    EXPECT_EQ(image.GetPixel(10 + extent.x, 10), kWhite);
}

TEST(DeviceContext, MissingFontIsReportedOnceAndTextIsSkipped)
{
    std::vector<std::string> reports;
    auto font = std::make_shared<CFont>("/nonexistent/NoSuchFont.ttf", 12,
                                        [&](const std::string& message) { reports.push_back(message); });
    CImage image(40, 20, kWhite);
    CDeviceContext dc(&image);
    dc.SetFont(font);
    dc.TextOut(5, 5, "+Z");
    dc.TextOut(5, 5, "-Z");
    EXPECT_EQ(dc.TextExtent("+Z"), (Point{0, 0}));
    EXPECT_EQ(CountColour(image, kWhite), 40 * 20);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("/nonexistent/NoSuchFont.ttf"), std::string::npos);

    // A file that is not a font is refused the same way.
    TempDir dir;
    const std::string bogus = dir.File("bogus.ttf");
    std::ofstream(bogus) << "not a font";
    CFont notAFont(bogus, 12, [&](const std::string& message) { reports.push_back(message); });
    EXPECT_FALSE(notAFont.Ready());
    EXPECT_FALSE(notAFont.Ready());
    EXPECT_EQ(reports.size(), 2u);
}

TEST(PngFiles, RoundTripKeepsPixels)
{
    TempDir dir;
    CImage image(7, 5, MakeRGB(1, 2, 3));
    image.SetPixel(6, 4, MakeRGB(250, 128, 0));
    image.SetPixel(0, 0, MakeRGBA(9, 8, 7, 0x40));

    const std::string rgb = dir.File("rgb.png");
    ASSERT_TRUE(WritePng(rgb, image));
    CImage back;
    ASSERT_TRUE(ReadPng(rgb, back));
    ASSERT_EQ(back.Width(), 7);
    ASSERT_EQ(back.Height(), 5);
    EXPECT_EQ(back.GetPixel(6, 4), MakeRGB(250, 128, 0));
    EXPECT_EQ(back.GetPixel(0, 0), MakeRGB(9, 8, 7));  // RGB files carry no alpha
    EXPECT_EQ(back.GetPixel(3, 3), MakeRGB(1, 2, 3));

    const std::string rgba = dir.File("rgba.png");
    ASSERT_TRUE(WritePng(rgba, image, PngChannels::kRgba));
    ASSERT_TRUE(ReadPng(rgba, back, true));
    EXPECT_EQ(back.GetPixel(0, 0), MakeRGBA(9, 8, 7, 0x40));
}

// Fast and small compression make different files of the same pixels, for a noisy picture
// (whose file is larger than its pixels) as for a flat one, with and without alpha.
TEST(PngFiles, BothCompressionsKeepEveryPixel)
{
    TempDir dir;
    CImage noise(97, 61), flat(300, 200, MakeRGB(128, 128, 128));
    uint32_t state = 12345;
    for (int y = 0; y < noise.Height(); ++y)
        for (int x = 0; x < noise.Width(); ++x) noise.SetPixel(x, y, state = state * 1664525u + 1013904223u);
    flat.FillRect({20, 30, 120, 31}, kInk);
    for (const CImage* image : {&noise, &flat}) {
        for (PngChannels channels : {PngChannels::kRgb, PngChannels::kRgba}) {
            const bool alpha = channels == PngChannels::kRgba;
            std::string bytes[2];
            const PngCompression compressions[] = {PngCompression::kSmall, PngCompression::kFast};
            for (int c = 0; c < 2; ++c) {
                SCOPED_TRACE(testing::Message() << image->Width() << (alpha ? " rgba " : " rgb ") << c);
                ASSERT_TRUE(EncodePng(*image, channels, bytes[c], nullptr, compressions[c]));
                const std::string path = dir.File("c.png");
                std::ofstream(path, std::ios::binary) << bytes[c];
                CImage back;
                ASSERT_TRUE(ReadPng(path, back, alpha));
                ASSERT_EQ(back.Width(), image->Width());
                for (int y = 0; y < image->Height(); ++y)
                    for (int x = 0; x < image->Width(); ++x) {
                        const Colour want = alpha ? image->GetPixel(x, y) : RGBOf(image->GetPixel(x, y));
                        ASSERT_EQ(back.GetPixel(x, y), want) << x << ", " << y;
                    }
            }
            EXPECT_NE(bytes[0], bytes[1]);
        }
    }
}

TEST(PngFiles, FailuresAreReportedAndLeaveOldFilesAlone)
{
    TempDir dir;
    CImage image(4, 4, kInk);
    std::string error;
    EXPECT_FALSE(WritePng("/nonexistent-dir/sub/out.png", image, PngChannels::kRgb, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WritePng(dir.File("empty.png"), CImage(), PngChannels::kRgb, &error));

    // A write that fails keeps the picture that was there (more in tests/files).
    const std::string path = dir.File("keep.png");
    ASSERT_TRUE(WritePng(path, image));
    EXPECT_FALSE(WritePng(path, CImage(), PngChannels::kRgb, &error));
    CImage back;
    ASSERT_TRUE(ReadPng(path, back));
    EXPECT_EQ(back.GetPixel(1, 1), kInk);

    // Reading a missing or broken file fails and leaves the image as it was.
    const std::string broken = dir.File("broken.png");
    std::ofstream(broken) << "\x89PNG\r\n\x1a\n garbage";
    EXPECT_FALSE(ReadPng(dir.File("missing.png"), back, false, &error));
    EXPECT_FALSE(ReadPng(broken, back, false, &error));
    EXPECT_EQ(back.GetPixel(1, 1), kInk);
}
