// The colour model's conversions and the colour editor's parts driven as a user would: the
// fields and spin buttons of the value panels, the hue/saturation field and the lightness bar,
// the traffic to the owner, and the modal "Color" dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "colour_test_support.h"
#include "controls/colour_editor.h"
#include "controls/colour_model.h"
#include "controls/colour_templates.h"
#include "project/notifications.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

constexpr ControlTemplate kHostControls[] = {
    {1010, ControlKind::kStatic, "", 4, 4, 230, 142, 0},
};
constexpr DialogTemplate kHost{900, "Host", 240, 152, 0, kHostControls};

struct ColourEditorFixture : UiFixture {
    ColourEditorFixture()
    {
        host.Create(ctx);
        CreateOverPlaceholder(editor, host, 1010);
    }
    CDialog& RGB() { return editor.Panels().RGBPanel(); }
    CDialog& HSL() { return editor.Panels().HSLPanel(); }
    std::vector<std::string> Texts(CDialog& panel, std::vector<int> ids)
    {
        std::vector<std::string> out;
        for (int id : ids) out.push_back(panel.GetDlgItemText(id));
        return out;
    }
    std::vector<std::string> RGBTexts() { return Texts(RGB(), {1088, 1089, 1090}); }
    std::vector<std::string> HSLTexts() { return Texts(HSL(), {1002, 1003, 1004}); }
    void Spin(CDialog& panel, int id, bool up)
    {
        CWnd* spin = panel.GetDlgItem(id);
        ASSERT_NE(spin, nullptr);
        const Point p{7, up ? 2 : 17};
        driver.MouseDown(*spin, p);
        driver.MouseUp(*spin, p);
    }

    RecordingHost host{kHost};
    CColorEditor editor;
};

using Strings = std::vector<std::string>;

}  // namespace

TEST(ColourModel, ConversionsFollowTheHueConvention)
{
    struct Case {
        double r, g, b;
        double hue, lightness, saturation;
    } cases[] = {
        {1, 0, 0, 120, 0.5, 1},     // pure red is 120
        {0, 1, 0, 240, 0.5, 1},
        {0, 0, 1, 360, 0.5, 1},
        {1, 1, 0, 180, 0.5, 1},
        {1, 0, 1, 60, 0.5, 1},
        {1, 1, 1, 120, 1, 1},       // white: saturation 1
        {0, 0, 0, 120, 0, 0},       // black: saturation 0
        {0.5, 0.5, 0.5, 120, 0.5, 0},
        {0.5, 0, 0, 120, 0.25, 1},  // lightness below one half: delta / (max + min)
        {1, 0.5, 0.5, 120, 0.75, 1},
        {0.5, 0, 1, 390, 0.5, 1},   // blue-violet: above 360 from the conversion itself
    };
    for (const Case& c : cases) {
        const HLSColour hls = RGBToHLS(c.r, c.g, c.b);
        EXPECT_NEAR(hls.hue, c.hue, 1e-12) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(hls.lightness, c.lightness, 1e-12) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(hls.saturation, c.saturation, 1e-12) << c.r << " " << c.g << " " << c.b;
        // Back again: the ramp takes the hue modulo 360.
        const RGBColour rgb = HLSToRGB(hls.hue, hls.lightness, hls.saturation);
        EXPECT_NEAR(rgb.red, c.r, 1e-12);
        EXPECT_NEAR(rgb.green, c.g, 1e-12);
        EXPECT_NEAR(rgb.blue, c.b, 1e-12);
    }
    // Hue 0 is blue, the same as 360.
    const RGBColour zero = HLSToRGB(0, 0.5, 1);
    EXPECT_EQ(zero.red, 0.0);
    EXPECT_EQ(zero.green, 0.0);
    EXPECT_EQ(zero.blue, 1.0);
}

TEST(ColourModel, SettersClampAndKeepTheHueInItsRange)
{
    CColorModel m;
    EXPECT_EQ(m.Packed(), 0u);  // a new model is all zero
    m.SetRGB(0.5, 0.0, 1.0);
    EXPECT_NEAR(m.Hue(), 30.0, 1e-12);  // 390 one turn lower: the same colour
    m.SetRGB(2.0, -1.0, 0.5);
    EXPECT_EQ(m.Red(), 1.0);
    EXPECT_EQ(m.Green(), 0.0);
    m.SetHLS(400, 1.5, -0.5);
    EXPECT_EQ(m.Hue(), 360.0);
    EXPECT_EQ(m.Saturation(), 1.0);
    EXPECT_EQ(m.Lightness(), 0.0);
    EXPECT_EQ(m.PackedRGB(), 0u);
    // Every byte survives the trip through the model, alpha included.
    for (uint32_t b = 0; b < 256; ++b) {
        m.SetPacked(b | (255 - b) << 8 | b << 16 | (b ^ 0x5A) << 24);
        ASSERT_EQ(m.Packed(), b | (255 - b) << 8 | b << 16 | (b ^ 0x5A) << 24) << b;
    }
}

TEST_F(ColourEditorFixture, SetColourShowsEveryPart)
{
    struct Case {
        uint32_t colour;
        Strings rgb, hsl;
    } cases[] = {
        {0xFF0000FF, {"255", "0", "0"}, {"120", "100", "50"}},  // opaque red
        {0x00FFFFFF, {"255", "255", "255"}, {"120", "100", "100"}},
        {0xFF000000, {"0", "0", "0"}, {"120", "0", "0"}},
        {0x80FF8000, {"0", "128", "255"}, {"330", "100", "50"}},
    };
    for (const Case& c : cases) {
        editor.SetColour(c.colour);
        EXPECT_EQ(RGBTexts(), c.rgb) << std::hex << c.colour;
        EXPECT_EQ(HSLTexts(), c.hsl) << std::hex << c.colour;
        EXPECT_EQ(editor.GetColour(), c.colour);
        EXPECT_EQ(editor.Panels().Swatch().GetColour(), c.colour & 0x00FFFFFFu);
    }
    // Setting a colour is no change made by the user: the owner hears nothing.
    EXPECT_TRUE(host.received.empty());
    // The alpha panel is there, disabled, and shows nothing.
    CDialog& alpha = editor.Panels().AlphaPanel();
    for (int id : {1227, 1091, 1015}) EXPECT_FALSE(alpha.GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_EQ(alpha.GetDlgItemText(1091), "");
}

TEST_F(ColourEditorFixture, SpinStepsClampAtTheEnds)
{
    struct Case {
        uint32_t colour;
        bool rgbPanel;
        int spin;
        bool up;
        Strings rgb, hsl;
    } cases[] = {
        {0x000000FF, true, 1012, true, {"255", "0", "0"}, {"120", "100", "50"}},  // stays at 255
        {0x00000000, true, 1014, false, {"0", "0", "0"}, {"120", "0", "0"}},      // stays at 0
        {0x00000020, true, 1012, true, {"33", "0", "0"}, {"120", "100", "6"}},    // one step is one unit
        {0x00FF0000, false, 1009, true, {"0", "0", "255"}, {"360", "100", "50"}},  // hue stays at 360
        {0x000000FF, false, 1009, true, {"255", "4", "0"}, {"121", "100", "50"}},
        {0x000000FF, false, 1011, true, {"255", "5", "5"}, {"120", "100", "51"}},
        {0x00FFFFFF, false, 1011, true, {"255", "255", "255"}, {"120", "100", "100"}},
    };
    for (const Case& c : cases) {
        editor.SetColour(c.colour);
        host.received.clear();
        Spin(c.rgbPanel ? RGB() : HSL(), c.spin, c.up);
        EXPECT_EQ(RGBTexts(), c.rgb) << std::hex << c.colour << std::dec << " spin " << c.spin;
        EXPECT_EQ(HSLTexts(), c.hsl) << std::hex << c.colour << std::dec << " spin " << c.spin;
        ASSERT_EQ(host.Of(NM_COLOR_CHANGED).size(), 1u);
        EXPECT_EQ(static_cast<uint32_t>(host.Of(NM_COLOR_CHANGED)[0].l), editor.GetColour() & 0x00FFFFFFu);
    }
    // A run of steps keeps counting in whole units.
    editor.SetColour(0);
    for (int i = 0; i < 40; ++i) Spin(RGB(), 1013, true);
    EXPECT_EQ(RGB().GetDlgItemText(1089), "40");
}

TEST_F(ColourEditorFixture, TypedValuesReachTheOtherPartsAndTheOwner)
{
    editor.SetColour(0xFF000000);
    ASSERT_TRUE(driver.TypeInto(*RGB().GetDlgItem(1088), "255"));
    driver.Tab();
    EXPECT_EQ(HSLTexts(), (Strings{"120", "100", "50"}));
    EXPECT_EQ(editor.Panels().Swatch().GetColour(), 0x0000FFu);
    EXPECT_EQ(editor.Picker().Field().MarkerCentre(), (Point{165 / 3, 0}));
    ASSERT_EQ(host.Of(NM_COLOR_CHANGED).size(), 1u);
    EXPECT_EQ(host.Of(NM_COLOR_CHANGED)[0].l, 0x0000FF);
    EXPECT_EQ(editor.GetColour(), 0xFF0000FFu);  // alpha as it was; no alpha notification
    EXPECT_TRUE(host.Of(NM_ALPHA_CHANGED).empty());

    ASSERT_TRUE(driver.TypeInto(*HSL().GetDlgItem(1002), "240"));
    driver.Tab();
    EXPECT_EQ(RGBTexts(), (Strings{"0", "255", "0"}));
    EXPECT_EQ(host.Of(NM_COLOR_CHANGED).size(), 2u);

    // Enter moves on to the next field like Tab, storing what was typed.
    ASSERT_TRUE(driver.TypeInto(*RGB().GetDlgItem(1088), "10"));
    driver.PressEnter();
    EXPECT_EQ(ctx.GetFocus(), RGB().GetDlgItem(1089));
    EXPECT_EQ(editor.GetColour(), 0xFF00FF0Au);
}

TEST_F(ColourEditorFixture, RefusedOrUntouchedFieldsChangeNothing)
{
    editor.SetColour(0x00204080);  // its HSL shown rounded would not give it back
    const uint32_t before = editor.GetColour();
    ASSERT_TRUE(driver.Focus(*HSL().GetDlgItem(1002)));
    driver.Tab();
    driver.Tab();
    driver.Tab();
    EXPECT_EQ(editor.GetColour(), before);
    EXPECT_TRUE(host.received.empty());

    CWnd* red = RGB().GetDlgItem(1088);
    for (const char* text : {"300", "-1", "12x"}) {
        prompts.ClearRecords();
        ASSERT_TRUE(driver.TypeInto(*red, text));
        driver.Tab();
        ASSERT_EQ(prompts.MessageTexts().size(), 1u) << text;
        EXPECT_EQ(ctx.GetFocus(), red) << text;  // back in the refused field
        EXPECT_EQ(editor.GetColour(), before);
    }
    EXPECT_EQ(prompts.MessageTexts()[0], "Please enter an integer.");
    EXPECT_TRUE(host.received.empty());
}

TEST_F(ColourEditorFixture, FieldDragMapsToHueAndSaturationClampedAtTheEdges)
{
    CHueSaturationField& field = editor.Picker().Field();
    ASSERT_EQ(field.GetClientRect(), (Rect{0, 0, 165, 178}));
    editor.SetColour(0x00808080);
    const double lightness = editor.Model().Lightness();
    struct Step {
        Point p;
        double hue, saturation;
    } steps[] = {
        {{0, 0}, 0, 1},
        {{82, 89}, 360.0 * 82 / 165, 0.5},
        {{165, 178}, 360, 0},
        {{400, 50}, 360, 1 - 50.0 / 178},  // beyond the right edge: 360
        {{-30, -30}, 0, 1},
        {{20, 500}, 360.0 * 20 / 165, 0},
    };
    driver.MouseDown(field, steps[0].p);
    EXPECT_EQ(ctx.GetCapture(), &field);
    for (const Step& s : steps) {
        driver.MoveMouseTo(field, s.p);
        EXPECT_NEAR(editor.Model().Hue(), s.hue, 1e-12) << s.p.x << ", " << s.p.y;
        EXPECT_NEAR(editor.Model().Saturation(), s.saturation, 1e-12) << s.p.x << ", " << s.p.y;
        EXPECT_EQ(editor.Model().Lightness(), lightness);
    }
    EXPECT_EQ(HSLTexts()[0], "44");  // the panels followed
    EXPECT_EQ(host.Of(NM_COLOR_CHANGED).back().l, static_cast<LParam>(editor.GetColour() & 0xFFFFFF));
    driver.MouseUp(field, {20, 500});
    EXPECT_EQ(ctx.GetCapture(), nullptr);
    const double hue = editor.Model().Hue();
    driver.MoveMouseTo(field, {100, 100});  // released: moves pick nothing
    EXPECT_EQ(editor.Model().Hue(), hue);
}

TEST_F(ColourEditorFixture, LightnessBarRowsGiveTwoDecimals)
{
    CLightnessBar& bar = editor.Picker().Bar();
    ASSERT_EQ(bar.GradientRect(), (Rect{5, 5, 25, 173}));
    editor.SetColour(0x000000FF);
    struct Step {
        int y;
        double lightness;
    } steps[] = {{5, 1.0}, {173, 0.0}, {89, 0.5}, {90, 0.49}, {20, 0.91}, {-40, 1.0}, {400, 0.0}};
    driver.MouseDown(bar, {15, 5});
    for (const Step& s : steps) {
        driver.MoveMouseTo(bar, {15, s.y});
        EXPECT_DOUBLE_EQ(editor.Model().Lightness(), s.lightness) << s.y;
        EXPECT_NEAR(editor.Model().Hue(), 120.0, 1e-12);  // red stays red
    }
    driver.MouseUp(bar, {15, 400});
    driver.MouseDown(bar, {15, 89});
    driver.MouseUp(bar, {15, 89});
    EXPECT_EQ(RGBTexts(), (Strings{"255", "0", "0"}));
    EXPECT_EQ(HSLTexts()[2], "50");
    EXPECT_EQ(bar.MarkerY(), 173 - 84);  // bottom - (bottom - top - 1) x lightness
}

TEST_F(UiFixture, ColourDialogReturnsTheEditedColourOnlyOnOk)
{
    RecordingHost owner(kHost);
    owner.Create(ctx);
    const auto dialog = [&] { return dynamic_cast<CColorPickDialog*>(ctx.ActiveModal()); };

    uint32_t colour = 0x80FF0000;
    driver.Then([&] {
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(dialog()->GetWindowText(), "Color");
        CDialog& rgb = dialog()->Editor().Panels().RGBPanel();
        driver.TypeInto(*rgb.GetDlgItem(1089), "255");
        driver.PressEnter();  // to the next field, not closing
        EXPECT_NE(dialog(), nullptr);
        driver.Click(*dialog()->GetDlgItem(1158));
    });
    EXPECT_TRUE(PickColour(owner, colour));
    EXPECT_EQ(colour, 0x80FFFF00u);  // alpha kept

    for (bool escape : {false, true}) {
        driver.Then([&] {
            CDialog& rgb = dialog()->Editor().Panels().RGBPanel();
            driver.TypeInto(*rgb.GetDlgItem(1088), "7");
            driver.Tab();
            if (escape)
                driver.PressEscape();
            else
                driver.Click(*dialog()->GetDlgItem(kIdCancel));
        });
        EXPECT_FALSE(PickColour(owner, colour));
        EXPECT_EQ(colour, 0x80FFFF00u);
    }
}
