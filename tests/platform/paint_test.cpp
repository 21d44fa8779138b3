// Painting without a display: the device context's origin and clip, the classic look's pixels
// of named controls, redraw bookkeeping, and a whole dialog against its golden picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gfx/device_context.h"
#include "platform/gfx/font.h"
#include "platform/ui/button.h"
#include "platform/ui/classic_look.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/window_paint.h"
#include "support/golden.h"

using namespace nimbrel;

namespace {

constexpr Colour kWhite = MakeRGB(255, 255, 255);
constexpr Colour kBlack = MakeRGB(0, 0, 0);
constexpr Colour kFace = MakeRGB(192, 192, 192);
constexpr Colour kGrey = MakeRGB(128, 128, 128);
constexpr Colour kNavy = MakeRGB(0, 0, 128);

TEST(DeviceContextClip, OriginMovesAndClipLimitsEveryOperation)
{
    CImage image(20, 20, 0);
    CDeviceContext dc(&image);
    dc.SetOrigin({5, 5});
    dc.IntersectClipRect({0, 0, 6, 6});  // device 5..10
    EXPECT_EQ(dc.ClipRect(), (Rect{5, 5, 11, 11}));

    dc.FillRect({-10, -10, 100, 100}, CBrush(kWhite));
    EXPECT_EQ(image.GetPixel(5, 5), kWhite);
    EXPECT_EQ(image.GetPixel(10, 10), kWhite);
    EXPECT_EQ(image.GetPixel(11, 10), 0u);
    EXPECT_EQ(image.GetPixel(4, 5), 0u);

    image.Fill(0);
    dc.SelectPen(CPen(kWhite));
    dc.MoveTo(-3, 2);
    dc.LineTo(20, 2);  // a long line crosses the clip only
    for (int x = 0; x < 20; ++x) EXPECT_EQ(image.GetPixel(x, 7), x >= 5 && x <= 10 ? kWhite : 0u) << x;

    EXPECT_EQ(dc.SetPixel(7, 0, kWhite), kInvalidColour);  // device (12, 5): outside the clip
    EXPECT_EQ(dc.SetPixel(0, 0, kBlack), kBlack);
    EXPECT_EQ(dc.GetPixel(0, 0), kBlack);

    CImage block(4, 4, kNavy);
    image.Fill(0);
    dc.BitBlt(4, 4, 4, 4, block, 0, 0);  // device 9..12: two columns and rows survive
    EXPECT_EQ(image.GetPixel(9, 9), kNavy);
    EXPECT_EQ(image.GetPixel(10, 10), kNavy);
    EXPECT_EQ(image.GetPixel(11, 10), 0u);

    dc.ResetClip();
    EXPECT_EQ(dc.ClipRect(), image.Bounds());
}

TEST(DeviceContextClip, TextStaysInsideTheClip)
{
    CImage image(60, 20, kWhite);
    CDeviceContext dc(&image);
    if (!dc.Font().Ready()) GTEST_SKIP() << "no font";
    dc.SetClipRect({0, 0, 10, 20});
    dc.TextOut(2, 2, "MMMMMM");
    bool inside = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            if (image.GetPixel(x, y) == kWhite) continue;
            EXPECT_LT(x, 10);
            inside = true;
        }
    EXPECT_TRUE(inside);
}

constexpr ControlTemplate kControls[] = {
    {kIdStatic, ControlKind::kGroupBox, "Group", 4, 4, 120, 100, 0},
    {101, ControlKind::kEdit, "Text", 10, 16, 60, 12, 0},
    {102, ControlKind::kStatic, "Disabled", 10, 32, 50, 10, kStyleDisabled},
    {103, ControlKind::kCheckBox, "Check", 10, 46, 50, 10, 0},
    {104, ControlKind::kRadioButton, "Radio", 10, 58, 50, 10, kStyleGroup},
    {105, ControlKind::kPushButton, "Push", 10, 74, 50, 14, kStyleGroup},
    {106, ControlKind::kListBox, "", 130, 10, 70, 40, 0},
    {107, ControlKind::kComboBox, "", 130, 58, 70, 12, 0},
    {108, ControlKind::kStatic, "", 130, 76, 30, 20, kStyleBlackFrame},
    {kIdOk, ControlKind::kPushButton, "OK", 150, 100, 50, 14, kStyleDefault | kStyleGroup},
};
constexpr DialogTemplate kDialog{900, "Paint", 210, 120, 0, kControls};

class PaintFixture : public ::testing::Test {
protected:
    PaintFixture()
    {
        ctx.SetFont(std::make_shared<CFont>());
        dialog.Create(ctx);
        list().AddString("First");
        list().AddString("Second");
        list().SetCurSel(1);
        combo().AddString("Choice");
        combo().SetCurSel(0);
        dialog.CheckDlgButton(103, 1);
        dialog.CheckRadioButton(104, 104, 104);
        ctx.SetFocus(nullptr);
    }
    CListBox& list() { return *dialog.Item<CListBox>(106); }
    CComboBox& combo() { return *dialog.Item<CComboBox>(107); }
    // A control's pixel in its own client coordinates.
    Colour At(int id, int x, int y)
    {
        const Rect r = dialog.GetDlgItem(id)->GetWindowRect();
        return picture.GetPixel(r.left + x, r.top + y);
    }
    void Paint() { ASSERT_TRUE(PaintWindowTree(dialog, picture)); }

    CUiContext ctx;
    CUiDriver driver{ctx};
    CDialog dialog{kDialog};
    CImage picture;
};

TEST_F(PaintFixture, NamedControlsShowTheClassicColours)
{
    Paint();
    const CWnd& push = *dialog.GetDlgItem(105);
    const int w = push.GetWindowRect().Width(), h = push.GetWindowRect().Height();
    const CWnd& edit = *dialog.GetDlgItem(101);
    const Rect row = list().GetItemRect(1);
    struct Case {
        const char* what;
        int id, x, y;
        Colour colour;
    } cases[] = {
        {"dialog face", kIdStatic, 0, 0, kFace},
        {"button highlight edge", 105, 0, 0, kWhite},
        {"button dark edge", 105, w - 1, h - 1, kBlack},
        {"button inner shadow", 105, w - 2, h - 2, kGrey},
        {"button face", 105, 4, h / 2, kFace},
        {"default button frame", kIdOk, 0, 0, kBlack},
        {"edit sunken outer edge", 101, 0, 0, kGrey},
        {"edit sunken inner edge", 101, 1, 1, kBlack},
        {"edit window", 101, edit.GetWindowRect().Width() - 4, 4, kWhite},
        {"selected list row", 106, row.right - 2, row.top + 1, kNavy},
        {"unselected list row", 106, list().GetItemRect(0).right - 2, list().GetItemRect(0).top + 1, kWhite},
        {"black frame", 108, 0, 0, kBlack},
        {"inside the black frame", 108, 5, 5, kFace},
    };
    for (const Case& c : cases) {
        const Colour got = c.id == kIdStatic ? picture.GetPixel(c.x, c.y) : At(c.id, c.x, c.y);
        EXPECT_EQ(got, c.colour) << c.what;
    }
}

TEST_F(PaintFixture, DisabledTextIsGreyAndEmbossedEnabledTextBlack)
{
    Paint();
    const Rect r = dialog.GetDlgItem(102)->GetWindowRect();
    int grey = 0, white = 0, black = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const Colour c = picture.GetPixel(x, y);
            grey += c == kGrey;
            white += c == kWhite;
            black += c == kBlack;
        }
    EXPECT_GT(grey, 10);
    EXPECT_GT(white, 10);  // the embossed shadow
    EXPECT_EQ(black, 0);

    dialog.GetDlgItem(102)->EnableWindow(true);
    Paint();
    black = grey = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            black += picture.GetPixel(x, y) == kBlack;
            grey += picture.GetPixel(x, y) == kGrey;
        }
    EXPECT_GT(black, 10);
    EXPECT_EQ(grey, 0);
}

TEST_F(PaintFixture, PushedButtonsAndFocusChangeTheirLook)
{
    auto& push = *dialog.Item<CButton>(105);
    push.SetState(true);
    Paint();
    EXPECT_EQ(At(105, 0, 0), kBlack);  // pushed: black frame all round
    EXPECT_EQ(At(105, 1, 1), kGrey);

    // The focused combo box shows its text selected.
    driver.Focus(combo());
    Paint();
    const Rect c = combo().GetClientRect();
    EXPECT_EQ(At(107, 4, c.Height() / 2), kNavy);
}

TEST_F(PaintFixture, PaintingClearsTheDirtyFlagsAndInvalidateSetsThem)
{
    Paint();
    EXPECT_FALSE(dialog.TreeNeedsPaint());
    const auto serial = ctx.PaintSerial();
    dialog.SetDlgItemText(101, "Changed");
    EXPECT_TRUE(dialog.TreeNeedsPaint());
    EXPECT_GT(ctx.PaintSerial(), serial);
    dialog.GetDlgItem(101)->ShowWindow(false);
    Paint();
    // A hidden window's changes do not ask for a paint.
    dialog.GetDlgItem(101)->SetWindowText("Hidden");
    EXPECT_FALSE(dialog.TreeNeedsPaint());
}

TEST_F(PaintFixture, TheDialogMatchesItsGolden)
{
    Paint();
    EXPECT_TRUE(test::MatchesGolden(picture, "controls"));
}

TEST(PaintScale, DialogUnitsAndRowsGrowWithTheScale)
{
    CUiContext ctx;
    ctx.SetDialogScale(2);
    CDialog dialog(kDialog);
    ASSERT_TRUE(dialog.Create(ctx));
    EXPECT_EQ(dialog.GetWindowRect().Width(), DluToPixelsX(210, 2));
    EXPECT_EQ(dialog.GetWindowRect().Width(), 2 * DluToPixelsX(210));
    EXPECT_EQ(dialog.GetDlgItem(101)->GetWindowRect(), DluToPixels(Rect{10, 16, 70, 28}, 2));
    EXPECT_EQ(dialog.Item<CListBox>(106)->GetItemHeight(), 2 * kLineHeight);
    EXPECT_EQ(dialog.GetDlgItem(101)->GetDluRect(), (Rect{10, 16, 70, 28}));
}

}  // namespace
