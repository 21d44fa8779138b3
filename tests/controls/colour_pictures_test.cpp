// Pictures of the colour controls: pixel checks of what each must show (the hue field's corners,
// frame and ring, the lightness gradient and its triangles, the swatch's frame, the key bar's
// strips and markers) and one golden picture each.
#include <gtest/gtest.h>

#include <functional>

#include "colour_test_support.h"
#include "controls/colour_editor.h"
#include "controls/colour_key_bar.h"
#include "controls/colour_path_editor.h"
#include "controls/colour_templates.h"
#include "platform/gfx/font.h"
#include "platform/ui/window_paint.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

constexpr ControlTemplate kHostControls[] = {
    {1010, ControlKind::kStatic, "", 4, 4, 230, 142, 0},
    {100, ControlKind::kStatic, "", 4, 150, 304, 32, 0},
};
constexpr DialogTemplate kHost{903, "Host", 320, 190, 0, kHostControls};

constexpr Colour kShadow = MakeRGB(128, 128, 128);
constexpr Colour kHighlight = MakeRGB(255, 255, 255);
constexpr Colour kFace = MakeRGB(192, 192, 192);
constexpr Colour kBlack = MakeRGB(0, 0, 0);

Colour Expected(const RGBColour& c) { return MakeRGB(ChannelByte(c.red), ChannelByte(c.green), ChannelByte(c.blue)); }

struct PictureFixture : UiFixture {
    PictureFixture()
    {
        host.Create(ctx);
        CreateOverPlaceholder(editor, host, 1010);
        bar.SubclassDlgItem(100, host);
    }
    RecordingHost host{kHost};
    CColorEditor editor;
    CColorKeyBar bar;
};

}  // namespace

TEST_F(PictureFixture, HueSaturationField)
{
    editor.SetColour(0xFF40C080);
    CHueSaturationField& field = editor.Picker().Field();
    const CImage picture = PictureOf(field);
    const int w = picture.Width(), h = picture.Height();
    ASSERT_EQ(w, 165);
    ASSERT_EQ(h, 178);
    // Inside the frame every pixel is HLSToRGB(360 x / W, 0.5, 1 - y / H): the corners.
    for (Point p : {Point{1, 1}, Point{w - 2, 1}, Point{1, h - 2}, Point{w - 2, h - 2}})
        EXPECT_EQ(picture.GetPixel(p.x, p.y), Expected(HLSToRGB(360.0 * p.x / w, 0.5, 1.0 - double(p.y) / h)))
            << p.x << ", " << p.y;
    EXPECT_EQ(picture.GetPixel(1, 1), MakeRGB(9, 0, 254));  // hue about 0: blue
    // Sunken frame.
    EXPECT_EQ(picture.GetPixel(0, 0), kShadow);
    EXPECT_EQ(picture.GetPixel(0, h - 1), kShadow);
    EXPECT_EQ(picture.GetPixel(w - 1, h - 1), kHighlight);
    EXPECT_EQ(picture.GetPixel(w - 1, 1), kHighlight);
    // The ring around the model's hue and saturation, hollow in the middle.
    const Point c = field.MarkerCentre();
    EXPECT_EQ(c, (Point{static_cast<int>(editor.Model().Hue() * w / 360), static_cast<int>((1 - editor.Model().Saturation()) * h)}));
    for (Point d : {Point{3, 0}, Point{-4, 0}, Point{0, 3}, Point{0, -4}, Point{2, 2}, Point{-2, 2}})
        EXPECT_EQ(picture.GetPixel(c.x + d.x, c.y + d.y), kBlack) << d.x << ", " << d.y;
    for (Point d : {Point{0, 0}, Point{1, 0}, Point{5, 0}, Point{1, 1}})
        EXPECT_NE(picture.GetPixel(c.x + d.x, c.y + d.y), kBlack) << d.x << ", " << d.y;
    // Every field of that size shares the one image.
    EXPECT_EQ(CHueSaturationField::SharedImage(w, h).get(), CHueSaturationField::SharedImage(w, h).get());
    ExpectGolden(picture, "hue_saturation_field");
}

TEST_F(PictureFixture, LightnessBar)
{
    editor.SetColour(0xFF0000FF);  // red: lightness 0.5
    CLightnessBar& bar2 = editor.Picker().Bar();
    const CImage picture = PictureOf(bar2);
    const Rect g = bar2.GradientRect();
    ASSERT_EQ(g, (Rect{5, 5, 25, 173}));
    EXPECT_EQ(picture.GetPixel(10, g.bottom - 1), kBlack);                // lightness 0 at the bottom
    EXPECT_EQ(picture.GetPixel(10, g.top), MakeRGB(255, 251, 251));       // (H - 1) / H at the top
    EXPECT_EQ(picture.GetPixel(10, g.bottom - 1 - 84), MakeRGB(255, 0, 0));  // one half: the colour
    EXPECT_EQ(picture.GetPixel(2, 2), kFace);
    EXPECT_EQ(picture.GetPixel(0, 0), kShadow);
    EXPECT_EQ(picture.GetPixel(29, 177), kHighlight);
    // Triangles beside the gradient at the marker row, tips one pixel off it.
    const int y = bar2.MarkerY();
    EXPECT_EQ(y, 89);
    for (Point p : {Point{3, y}, Point{2, y - 1}, Point{2, y + 1}, Point{1, y - 2}, Point{1, y + 2}, Point{26, y},
                    Point{28, y + 2}})
        EXPECT_EQ(picture.GetPixel(p.x, p.y), kBlack) << p.x << ", " << p.y;
    for (Point p : {Point{4, y}, Point{3, y - 1}, Point{25, y}, Point{26, y + 1}})
        EXPECT_EQ(picture.GetPixel(p.x, p.y), kFace) << p.x << ", " << p.y;
    ExpectGolden(picture, "lightness_bar");
}

TEST_F(PictureFixture, ColourSwatch)
{
    editor.SetColour(0x801EC80A);
    CColorSwatch& swatch = editor.Panels().Swatch();
    const CImage picture = PictureOf(swatch);
    const int w = picture.Width(), h = picture.Height();
    ASSERT_GT(w, 2);
    ASSERT_GT(h, 2);
    constexpr Colour kInside = MakeRGB(10, 200, 30);  // without alpha
    EXPECT_EQ(picture.GetPixel(0, 0), kShadow);
    EXPECT_EQ(picture.GetPixel(w - 1, 0), kShadow);  // the top line runs the whole width
    EXPECT_EQ(picture.GetPixel(0, h - 1), kShadow);
    EXPECT_EQ(picture.GetPixel(w - 1, h - 1), kHighlight);
    EXPECT_EQ(picture.GetPixel(w - 1, 1), kHighlight);
    EXPECT_EQ(picture.GetPixel(1, h - 1), kHighlight);
    EXPECT_EQ(picture.GetPixel(1, 1), kInside);
    EXPECT_EQ(picture.GetPixel(w - 2, h - 2), kInside);
    ExpectGolden(picture, "colour_swatch");
}

TEST_F(PictureFixture, ColourKeyBar)
{
    CColorPath path;
    path.Clear();
    path.Insert(1.0, 0xFF0000FF);
    path.Insert(2.0, 0x8000FF00);
    path.Insert(3.0, 0x00FF0000);
    bar.SetPath(&path);
    bar.SetRange(0.0, 4.44);
    bar.SetSelectedKey(&path.Key(1));
    const CImage picture = PictureOf(bar);
    ASSERT_EQ(picture.Width(), 456);
    ASSERT_EQ(picture.Height(), 52);
    const Rect colour = bar.ColourStripRect(), alpha = bar.AlphaStripRect();
    EXPECT_EQ(alpha.top, colour.bottom + 1);  // one frame line between them
    const int above = colour.top - 2, below = alpha.bottom + 1;

    // The selected key's markers are blue and one row larger; the others black.
    constexpr Colour kBlue = MakeRGB(0, 0, 255);
    const int x2 = bar.MarkerX(2.0), x1 = bar.MarkerX(1.0);
    EXPECT_EQ(picture.GetPixel(x2, above), kBlue);
    EXPECT_EQ(picture.GetPixel(x2 - 3, above - 3), kBlue);
    EXPECT_EQ(picture.GetPixel(x2 + 3, below + 3), kBlue);
    EXPECT_EQ(picture.GetPixel(x1, above), kBlack);
    EXPECT_EQ(picture.GetPixel(x1 + 2, below + 2), kBlack);
    EXPECT_EQ(picture.GetPixel(x1 - 3, above - 3), kFace);
    EXPECT_EQ(picture.GetPixel(x1 + 1, above), kFace);

    // The strips: the path's colour and its alpha as grey, in black frames.
    const int mid = (colour.top + colour.bottom) / 2, amid = (alpha.top + alpha.bottom) / 2;
    EXPECT_EQ(picture.GetPixel(6, mid), MakeRGB(255, 0, 0));  // below every key: the first key
    EXPECT_EQ(picture.GetPixel(6, amid), MakeRGB(255, 255, 255));
    EXPECT_EQ(picture.GetPixel(bar.MarkerX(1.5), mid), MakeRGB(127, 127, 0));
    EXPECT_EQ(picture.GetPixel(bar.MarkerX(1.5), amid), MakeRGB(191, 191, 191));
    EXPECT_EQ(picture.GetPixel(449, mid), MakeRGB(0, 0, 255));
    EXPECT_EQ(picture.GetPixel(449, amid), kBlack);
    for (Point p : {Point{5, mid}, Point{450, amid}, Point{100, colour.top - 1}, Point{100, colour.bottom},
                    Point{100, alpha.bottom}})
        EXPECT_EQ(picture.GetPixel(p.x, p.y), kBlack) << p.x << ", " << p.y;
    EXPECT_EQ(picture.GetPixel(0, 0), kShadow);
    EXPECT_EQ(picture.GetPixel(455, 51), kHighlight);

    if (!DefaultFont()->Ready()) GTEST_SKIP() << "the system font is not installed";
    // The three values along the bottom: some ink near the left end, the middle and the right end.
    const auto inked = [&](int x0, int x1) {
        int n = 0;
        for (int y = below + 5; y < 51; ++y)
            for (int x = x0; x < x1; ++x) n += picture.GetPixel(x, y) == kBlack;
        return n;
    };
    EXPECT_GT(inked(6, 20), 0);
    EXPECT_GT(inked(210, 246), 0);
    EXPECT_GT(inked(420, 450), 0);
    EXPECT_EQ(inked(60, 180), 0);
    ExpectGolden(picture, "colour_key_bar");
}

namespace {

// A control's own picture against the same place in its dialog's picture.
void ExpectPaintedInPlace(CWnd& control, CDialog& dialog, const CImage& whole, const CImage& own, Point p)
{
    const Point at = dialog.ScreenToClient(control.ClientToScreen(p));
    EXPECT_EQ(RGBOf(whole.GetPixel(at.x, at.y)), RGBOf(own.GetPixel(p.x, p.y))) << p.x << ", " << p.y;
}

struct DialogPictureFixture : UiFixture {
    DialogPictureFixture() { host.Create(ctx); }
    // The running dialog painted whole, as the display shows it; `check` looks at it before
    // the dialog is cancelled.
    void WhileOpen(const std::function<void(CDialog&, const CImage&)>& check)
    {
        driver.Then([this, check] {
            CDialog& dialog = *ctx.ActiveModal();
            CImage whole;
            ASSERT_TRUE(PaintWindowTree(dialog, whole));
            check(dialog, whole);
            driver.Click(kIdCancel);
        });
    }
    RecordingHost host{kHost};
};

}  // namespace

TEST_F(DialogPictureFixture, TheColorDialogPaintsEveryControl)
{
    std::uint32_t colour = 0xFF40C080;
    CColorPickDialog dialog(colour, &host);
    WhileOpen([&](CDialog& d, const CImage& whole) {
        CColorEditor& e = dialog.Editor();
        CHueSaturationField& field = e.Picker().Field();
        ExpectPaintedInPlace(field, d, whole, PictureOf(field), {1, 1});
        ExpectPaintedInPlace(field, d, whole, PictureOf(field), field.MarkerCentre());
        ExpectPaintedInPlace(e.Picker().Bar(), d, whole, PictureOf(e.Picker().Bar()), {10, e.Picker().Bar().MarkerY()});
        ExpectPaintedInPlace(e.Panels().Swatch(), d, whole, PictureOf(e.Panels().Swatch()), {3, 3});
        ExpectGolden(whole, "colour_dialog");
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
}

TEST_F(DialogPictureFixture, ThePathEditorPaintsItsKeyBar)
{
    CColorPath path;
    path.Clear();
    path.Insert(0.0, 0xFF0000FF);
    path.Insert(10.0, 0xFFFF0000);
    path.RecomputeSegments();
    WhileOpen([&](CDialog& d, const CImage& whole) {
        CColorKeyBar& strip = dynamic_cast<CColorPathEditor&>(d).Strip();
        const Rect colour = strip.ColourStripRect();
        // The key bar in its place: red at the start, the path's colour at the end.
        ExpectPaintedInPlace(strip, d, whole, PictureOf(strip), colour.TopLeft());
        const Point start = d.ScreenToClient(strip.ClientToScreen(colour.TopLeft()));
        EXPECT_EQ(RGBOf(whole.GetPixel(start.x, start.y)), MakeRGB(255, 0, 0));
        const Point end = d.ScreenToClient(strip.ClientToScreen(Point{colour.right - 1, colour.top}));
        EXPECT_EQ(RGBOf(whole.GetPixel(end.x, end.y)), RGBOf(path.Evaluate(strip.ValueAt(colour.right - 1))));
        ExpectGolden(whole, "colour_path_editor");
    });
    EXPECT_FALSE(CColorPathEditor::Edit(host, path, "Age Variant Path Editor", "Time"));
}
