// Spin and toggle buttons driven with the mouse and the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/spin_button.h"
#include "controls/toggle_button.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/image.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"

using namespace nimbrel;

namespace {

constexpr int kSpin = 1012;
constexpr int kToggle = 1022;
constexpr ControlTemplate kControls[] = {
    {1088, ControlKind::kEdit, "", 40, 10, 40, 12, 0},
    {kSpin, ControlKind::kOwnerDrawButton, "", 10, 10, 10, 16, 0},  // 15 by 26 pixels: middle row 13
    {kToggle, ControlKind::kPushButton, "Record", 10, 40, 40, 14, 0},
};
constexpr DialogTemplate kPanel{157, "Panel", 100, 60, 0, kControls};

class Panel : public CDialog {
public:
    Panel() : CDialog(kPanel) {}

    std::vector<std::pair<WParam, LParam>> spins;
    std::vector<bool> clicks;  // the toggle's pushed state when each click arrived
    CSpinButton spin;
    CToggleButton toggle;

    LResult WindowProc(Msg msg, WParam w, LParam l) override
    {
        if (msg == NM_SPIN) spins.emplace_back(w, l);
        return CDialog::WindowProc(msg, w, l);
    }

protected:
    bool OnInitDialog() override
    {
        spin.SubclassDlgItem(kSpin, *this);
        toggle.SubclassDlgItem(kToggle, *this);
        return true;
    }
    bool OnCommand(int id, int code) override
    {
        if (id == kToggle && code == kNotifyClicked) clicks.push_back(toggle.IsPushed());
        return CDialog::OnCommand(id, code);
    }
};

struct ButtonsFixture : ::testing::Test {
    ButtonsFixture()
    {
        ctx.SetCursor(&cursor);
        panel.Create(ctx);
    }
    std::vector<LParam> Steps() const
    {
        std::vector<LParam> out;
        for (const auto& s : panel.spins) out.push_back(s.second);
        return out;
    }
    Point Pin() const { return panel.spin.ClientToScreen(Point{7, panel.spin.GetMiddle()}); }

    CUiContext ctx;
    VirtualCursor cursor;
    CUiDriver driver{ctx};
    Panel panel;
};

}  // namespace

TEST_F(ButtonsFixture, ClickStepsByOneInTheHalfHit)
{
    CSpinButton& spin = panel.spin;
    ASSERT_EQ(spin.GetMiddle(), 13);
    struct Case {
        int y;
        bool right;
        LParam step;
    } cases[] = {
        {13, false, +1},  // the middle row counts as the upper half
        {14, false, -1},
        {0, false, +1},
        {25, false, -1},
        {2, true, +1},  // the right button steps too
        {20, true, -1},
    };
    for (const Case& c : cases) {
        panel.spins.clear();
        driver.MouseDown(spin, {7, c.y}, c.right);
        EXPECT_EQ(spin.GetSpinState(), c.step > 0 ? CSpinButton::kUpperPressed : CSpinButton::kLowerPressed);
        EXPECT_FALSE(cursor.IsVisible());
        driver.MouseUp(spin, {7, c.y}, c.right);
        EXPECT_EQ(Steps(), (std::vector<LParam>{c.step})) << c.y;
        EXPECT_EQ(panel.spins[0].first, kSpin);
        EXPECT_EQ(spin.GetSpinState(), CSpinButton::kIdle);
        EXPECT_TRUE(cursor.IsVisible());
        EXPECT_EQ(ctx.GetCapture(), nullptr);
    }
    // A click on the spin button leaves the focus in the field.
    EXPECT_EQ(ctx.GetFocus(), panel.GetDlgItem(1088));
}

TEST_F(ButtonsFixture, DragStepsByTheDistanceThenOnceOnRelease)
{
    CSpinButton& spin = panel.spin;
    driver.MouseDown(spin, {7, 13});
    driver.MoveMouseBy(0, 0);  // the mouse held still reports the same point: nothing
    EXPECT_TRUE(panel.spins.empty());
    driver.MoveMouseBy(0, -5);
    EXPECT_EQ(Steps(), (std::vector<LParam>{5}));
    EXPECT_EQ(driver.CursorPos(), Pin());  // pinned back on the middle
    EXPECT_FALSE(cursor.IsVisible());
    driver.MoveMouseBy(0, 0);
    driver.MoveMouseBy(3, 0);  // sideways only: no vertical distance
    EXPECT_EQ(Steps(), (std::vector<LParam>{5}));
    driver.MouseUp(spin, spin.ScreenToClient(driver.CursorPos()));
    EXPECT_EQ(Steps(), (std::vector<LParam>{5, 1}));
    EXPECT_TRUE(cursor.IsVisible());

    // A drag that ends downwards steps down on release, even when it began in the upper half.
    panel.spins.clear();
    driver.MouseDown(spin, {7, 2});
    driver.MoveMouseBy(0, 30);  // far below the button: the capture keeps the moves coming
    driver.MouseUp(spin, spin.ScreenToClient(driver.CursorPos()));
    EXPECT_EQ(Steps(), (std::vector<LParam>{-19, -1}));
}

TEST_F(ButtonsFixture, DoubleClickIsAPressAndARelease)
{
    driver.MouseDoubleClick(panel.spin, {7, 20});
    EXPECT_EQ(Steps(), (std::vector<LParam>{-1}));
    EXPECT_EQ(panel.spin.GetSpinState(), CSpinButton::kIdle);
    EXPECT_TRUE(cursor.IsVisible());
    // The platform's whole double click: the first click steps, then the double click.
    panel.spins.clear();
    driver.DoubleClick(panel.spin);
    EXPECT_EQ(Steps().size(), 2u);
}

TEST_F(ButtonsFixture, LosingTheCaptureEndsADragWithoutAStep)
{
    driver.MouseDown(panel.spin, {7, 2});
    panel.toggle.SetCapture();
    EXPECT_EQ(panel.spin.GetSpinState(), CSpinButton::kIdle);
    EXPECT_TRUE(cursor.IsVisible());
    EXPECT_TRUE(panel.spins.empty());
}

TEST_F(ButtonsFixture, ToggleFlipsOnPressAndIgnoresRelease)
{
    CToggleButton& toggle = panel.toggle;
    driver.MouseDown(toggle, {5, 5});
    EXPECT_TRUE(toggle.IsPushed());
    EXPECT_EQ(panel.clicks, (std::vector<bool>{true}));  // the state is flipped before the report
    driver.MouseUp(toggle, {5, 5});
    EXPECT_TRUE(toggle.IsPushed());
    EXPECT_EQ(panel.clicks.size(), 1u);

    // Space flips on the key going down; the key coming up does nothing.
    ctx.KeyDown(kKeySpace);
    EXPECT_FALSE(toggle.IsPushed());
    ctx.KeyUp(kKeySpace);
    EXPECT_EQ(panel.clicks, (std::vector<bool>{true, false}));

    // The platform's double click is a press and a double click: two flips.
    driver.DoubleClick(toggle);
    EXPECT_FALSE(toggle.IsPushed());
    EXPECT_EQ(panel.clicks, (std::vector<bool>{true, false, true, false}));

    // Enter on the focused button counts as a click.
    driver.PressEnter();
    EXPECT_TRUE(toggle.IsPushed());
    EXPECT_EQ(panel.clicks.size(), 5u);
}

TEST_F(ButtonsFixture, SpinPictureShowsBothHalvesAndThePressedOne)
{
    CSpinButton& spin = panel.spin;  // 15 by 26 pixels, middle row 13
    const SpinButtonColours colours;
    auto draw = [&] {
        CImage image(15, 26, MakeRGB(1, 2, 3));
        CDeviceContext dc(&image);
        spin.Draw(dc, colours);
        return image;
    };
    // The arrow's pixels on three rows about the half's centre row, each row's width.
    auto arrowWidths = [](const CImage& image, int centreRow, Colour c) {
        std::vector<int> widths;
        for (int y = centreRow - 1; y <= centreRow + 1; ++y) {
            int n = 0;
            for (int x = 3; x < 12; ++x) n += image.GetPixel(x, y) == c;
            widths.push_back(n);
        }
        return widths;
    };

    CImage idle = draw();
    EXPECT_EQ(arrowWidths(idle, 6, colours.text), (std::vector<int>{1, 3, 5}));    // up
    EXPECT_EQ(arrowWidths(idle, 19, colours.text), (std::vector<int>{5, 3, 1}));   // down
    EXPECT_EQ(idle.GetPixel(7, 5), colours.text);                                   // centred tip
    EXPECT_EQ(idle.GetPixel(0, 0), colours.face);                                   // cut corner
    EXPECT_EQ(idle.GetPixel(1, 0), colours.text);
    EXPECT_EQ(idle.GetPixel(7, 13), colours.text);                                  // shared row
    EXPECT_EQ(idle.GetPixel(1, 1), colours.highlight);
    EXPECT_EQ(idle.GetPixel(13, 5), colours.shadow);
    EXPECT_EQ(idle.GetPixel(5, 24), colours.shadow);

    driver.MouseDown(spin, {7, 20});  // the lower half pressed: it loses its bevel
    CImage pressed = draw();
    EXPECT_EQ(pressed.GetPixel(5, 24), colours.face);
    EXPECT_EQ(pressed.GetPixel(1, 15), colours.face);
    EXPECT_EQ(pressed.GetPixel(13, 5), colours.shadow);
    driver.MouseUp(spin, {7, 20});

    spin.EnableWindow(false);
    EXPECT_EQ(arrowWidths(draw(), 19, colours.disabledText), (std::vector<int>{5, 3, 1}));
}
