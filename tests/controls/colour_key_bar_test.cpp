// The colour key bar driven with the mouse: picking within the tolerance, key drags that skip
// taken values, Shift copies, Control pans, Alt zooms around the cursor, the right-click rules,
// the held cursor, and the range a path is shown over.
#include <gtest/gtest.h>

#include <vector>

#include "colour_test_support.h"
#include "controls/colour_key_bar.h"
#include "project/notifications.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

constexpr int kBarId = 100;
constexpr int kEditId = 200;
constexpr ControlTemplate kHostControls[] = {
    {kBarId, ControlKind::kStatic, "", 4, 4, 304, 32, 0},  // 456 x 52 pixels: strips 444 wide
    {kEditId, ControlKind::kEdit, "", 4, 40, 60, 12, 0},
};
constexpr DialogTemplate kHost{901, "Host", 320, 60, 0, kHostControls};

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x8000FF00, kBlue = 0x00FF0000;

struct KeyBarFixture : UiFixture {
    KeyBarFixture()
    {
        host.Create(ctx);
        bar.SubclassDlgItem(kBarId, host);
        path.Clear();
        path.Insert(1.0, kRed);
        path.Insert(2.0, kGreen);
        path.Insert(3.0, kBlue);
        bar.SetPath(&path);
        bar.SetRange(0.0, 4.44);  // one pixel is 0.01
        host.received.clear();
    }
    int Row() const { return bar.ColourStripRect().top + 2; }
    Point At(double value) const { return {bar.MarkerX(value), Row()}; }
    std::vector<double> Values() const
    {
        std::vector<double> v;
        for (size_t i = 0; i < path.KeyCount(); ++i) v.push_back(path.Key(i).value);
        return v;
    }
    void Press(Point p, unsigned modifiers = 0)
    {
        ctx.SetModifiers(modifiers);
        driver.MouseDown(bar, p);
        ctx.SetModifiers(0);
    }
    void Release() { driver.MouseUp(bar, bar.ScreenToClient(driver.CursorPos())); }

    RecordingHost host{kHost};
    CColorPath path;
    CColorKeyBar bar;
};

void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

}  // namespace

TEST_F(KeyBarFixture, SetPathShowsTheRangeOfItsKeys)
{
    struct Case {
        std::vector<double> keys;
        double start, end;
    } cases[] = {
        {{}, 0, 5},
        {{0}, 0, 5},  // one key: to 5
        {{2}, 2, 5},
        {{7}, 7, 12},  // one key at 5 or beyond: 5 above it
        {{2, 8}, 2, 8},
        {{1, 1 + 1e-11}, 1, 5},
    };
    for (const Case& c : cases) {
        CColorPath p;
        p.Clear();
        for (double v : c.keys) p.Insert(v, kRed);
        host.received.clear();
        bar.SetPath(&p);
        EXPECT_EQ(bar.RangeStart(), c.start);
        EXPECT_EQ(bar.RangeEnd(), c.end);
        ASSERT_EQ(host.Of(NM_RANGE_CHANGED).size(), 1u);
        EXPECT_EQ(host.Of(NM_RANGE_CHANGED)[0].start, c.start);
        EXPECT_EQ(host.Of(NM_RANGE_CHANGED)[0].end, c.end);
        EXPECT_EQ(bar.SelectedKey(), nullptr);
        bar.SetPath(nullptr);
    }
    EXPECT_FALSE(bar.SetRange(3.0, 3.0));
    EXPECT_FALSE(bar.SetRange(0.0, 1.0 / 0.0));
}

TEST_F(KeyBarFixture, PressPicksTheNearestKeyWithinTheTolerance)
{
    struct Case {
        int dx;         // pixels from the marker of key 2
        double picked;  // -1: nothing
    } cases[] = {{0, 2}, {4, 2}, {-4, 2}, {6, -1}, {-6, -1}, {-96, 1}, {-60, -1}};
    for (const Case& c : cases) {
        host.received.clear();
        bar.SetSelectedKey(nullptr);
        ASSERT_TRUE(driver.Focus(kEditId));
        const Point p{bar.MarkerX(2.0) + c.dx, Row()};
        Press(p);
        if (c.picked < 0) {
            EXPECT_EQ(bar.SelectedKey(), nullptr) << c.dx;
            EXPECT_TRUE(host.Of(NM_KEY_SELECTED).empty()) << c.dx;
            EXPECT_FALSE(bar.IsDragging());
        } else {
            ASSERT_NE(bar.SelectedKey(), nullptr) << c.dx;
            EXPECT_EQ(bar.SelectedKey()->value, c.picked);
            ASSERT_EQ(host.Of(NM_KEY_SELECTED).size(), 1u);
            EXPECT_EQ(host.Of(NM_KEY_SELECTED)[0].w, reinterpret_cast<WParam>(bar.SelectedKey()));
            // The cursor jumps onto the marker and is held there hidden, in relative mode.
            EXPECT_TRUE(bar.IsDragging());
            EXPECT_EQ(driver.CursorPos(), bar.ClientToScreen(At(c.picked)));
            EXPECT_FALSE(cursor.IsVisible());
            EXPECT_TRUE(ctx.RelativeMouseMode());
            EXPECT_EQ(ctx.GetCapture(), &bar);
        }
        // Pressing took the focus from the edit field either way.
        EXPECT_EQ(ctx.GetFocus(), &bar);
        Release();
        EXPECT_TRUE(cursor.IsVisible());
        EXPECT_FALSE(ctx.RelativeMouseMode());
    }
}

TEST_F(KeyBarFixture, KeyDragSkipsTakenValues)
{
    Press(At(1.0));
    ColorKey* key = bar.SelectedKey();
    driver.MoveMouseBy(100, 0);  // onto key 2: skipped by one pixel's worth
    ExpectValues(Values(), {2.0, 2.01, 3.0});
    EXPECT_EQ(bar.SelectedKey(), key);  // the same key, now second
    EXPECT_EQ(key->colour, kRed);
    EXPECT_EQ(driver.CursorPos(), bar.ClientToScreen(At(1.0)));  // held where the drag began
    ASSERT_EQ(host.Of(NM_KEY_MOVED).size(), 1u);
    EXPECT_EQ(host.Of(NM_KEY_MOVED)[0].w, reinterpret_cast<WParam>(key));
    EXPECT_TRUE(host.Of(NM_RANGE_CHANGED).empty());  // still inside the range

    driver.MoveMouseBy(-101, 0);  // back onto 1.0, free again
    ExpectValues(Values(), {1.0, 2.0, 3.0});
    driver.MoveMouseBy(-200, 0);  // below 0: held at 0
    ExpectValues(Values(), {0.0, 2.0, 3.0});
    driver.MoveMouseBy(0, 30);  // vertical only: nothing
    EXPECT_EQ(host.Of(NM_KEY_MOVED).size(), 3u);
    driver.MoveMouseBy(250, 0);  // past key 2 without landing on anything
    ExpectValues(Values(), {2.0, 2.5, 3.0});
    driver.MoveMouseBy(50, 0);  // onto key 3: on beyond it
    ExpectValues(Values(), {2.0, 3.0, 3.01});
    Release();
    // Released: the cursor stands on the key's marker again, visible.
    EXPECT_EQ(driver.CursorPos(), bar.ClientToScreen(Point{bar.MarkerX(key->value), Row()}));
    EXPECT_TRUE(cursor.IsVisible());
    EXPECT_EQ(ctx.GetCapture(), nullptr);

    // Dragging beyond the end widens the range.
    host.received.clear();
    Press(At(3.0));
    driver.MoveMouseBy(300, 0);
    EXPECT_NEAR(bar.RangeEnd(), 6.0, 1e-9);
    ASSERT_FALSE(host.Of(NM_RANGE_CHANGED).empty());
    EXPECT_NEAR(host.Of(NM_RANGE_CHANGED).back().end, 6.0, 1e-9);
    Release();
}

TEST_F(KeyBarFixture, KeyDragTowardsATakenZeroStays)
{
    path.Insert(0.0, kBlue);
    Press(At(1.0));
    driver.MoveMouseBy(-150, 0);  // 0 is taken and nothing lies below it
    ExpectValues(Values(), {0.0, 1.0, 2.0, 3.0});
    EXPECT_TRUE(host.Of(NM_KEY_MOVED).empty());
    Release();
}

TEST_F(KeyBarFixture, ShiftCopiesTheKeyAtTheNextFreeValue)
{
    path.Insert(1.01, kBlue);
    Press(At(1.0), kModShift);
    ExpectValues(Values(), {1.0, 1.01, 1.02, 2.0, 3.0});
    ASSERT_NE(bar.SelectedKey(), nullptr);
    EXPECT_NEAR(bar.SelectedKey()->value, 1.02, 1e-12);
    EXPECT_EQ(bar.SelectedKey()->colour, kRed);
    EXPECT_EQ(host.Of(NM_KEY_SELECTED)[0].w, reinterpret_cast<WParam>(bar.SelectedKey()));
    driver.MoveMouseBy(50, 0);  // the copy is the one dragged
    ExpectValues(Values(), {1.0, 1.01, 1.52, 2.0, 3.0});
    Release();
}

TEST_F(KeyBarFixture, ControlPanKeepsTheSpanAndStopsAtZero)
{
    bar.SetRange(1.0, 5.44);
    host.received.clear();
    Press({200, Row()}, kModControl);
    EXPECT_EQ(bar.SelectedKey(), nullptr);
    driver.MoveMouseBy(-50, 0);
    EXPECT_NEAR(bar.RangeStart(), 1.5, 1e-9);
    EXPECT_NEAR(bar.RangeEnd(), 5.94, 1e-9);
    driver.MoveMouseBy(200, 0);
    EXPECT_EQ(bar.RangeStart(), 0.0);
    EXPECT_NEAR(bar.RangeEnd(), 4.44, 1e-9);
    EXPECT_EQ(host.Of(NM_RANGE_CHANGED).size(), 2u);
    ExpectValues(Values(), {1.0, 2.0, 3.0});
    Release();
}

TEST_F(KeyBarFixture, AltZoomsAroundTheCursor)
{
    struct Case {
        int x;
        int dx;
        double start, end;
    } cases[] = {
        {6, 44, 0.0, 4.88},         // at the range start: the start stays
        {6, -444, 0.0, 2.22},       // at most halving
        {6 + 222, 444, 0.0, 5.55},  // around the middle; the start stops at 0
        {6 + 222, -111, 0.555, 3.885},
    };
    for (const Case& c : cases) {
        bar.SetRange(0.0, 4.44);
        Press({c.x, Row()}, kModAlt);
        driver.MoveMouseBy(c.dx, 0);
        EXPECT_NEAR(bar.RangeStart(), c.start, 1e-9) << c.x << " " << c.dx;
        EXPECT_NEAR(bar.RangeEnd(), c.end, 1e-9) << c.x << " " << c.dx;
        EXPECT_EQ(driver.CursorPos(), bar.ClientToScreen(Point{c.x, Row()}));
        Release();
    }
    // A zoom that would shrink the span to nothing is not taken.
    bar.SetRange(1.0, 1.0 + 1e-10);
    Press({6, Row()}, kModAlt);
    driver.MoveMouseBy(-400, 0);
    EXPECT_EQ(bar.RangeEnd(), 1.0 + 1e-10);
    Release();
}

TEST_F(KeyBarFixture, RightClickRules)
{
    bar.SetRange(1.0, 5.44);
    host.received.clear();
    const Point inside{106, bar.AlphaStripRect().top + 1};
    driver.MouseDown(bar, inside, true);
    ASSERT_EQ(host.Of(NM_ADD_KEY_AT).size(), 1u);
    EXPECT_EQ(host.Of(NM_ADD_KEY_AT)[0].w, 106);
    EXPECT_NEAR(host.Of(NM_ADD_KEY_AT)[0].value, 2.0, 1e-12);
    EXPECT_TRUE(host.Of(NM_RANGE_CHANGED).empty());
    EXPECT_EQ(path.KeyCount(), 3u);  // the bar adds nothing itself

    ctx.SetModifiers(kModControl);
    driver.MouseDown(bar, inside, true);
    EXPECT_EQ(bar.RangeStart(), 0.0);
    EXPECT_NEAR(bar.RangeEnd(), 4.44, 1e-9);
    ctx.SetModifiers(kModAlt);
    driver.MouseDown(bar, inside, true);
    EXPECT_EQ(bar.RangeStart(), 1.0);
    EXPECT_EQ(bar.RangeEnd(), 3.0);
    ctx.SetModifiers(0);
    EXPECT_EQ(host.Of(NM_RANGE_CHANGED).size(), 2u);

    // Outside the strips (the text line, the markers' room) nothing happens.
    host.received.clear();
    for (Point p : {Point{106, 48}, Point{106, 1}, Point{2, inside.y}}) driver.MouseDown(bar, p, true);
    EXPECT_TRUE(host.received.empty());
}

TEST_F(KeyBarFixture, LosingTheFocusEndsADrag)
{
    Press(At(2.0));
    ASSERT_TRUE(bar.IsDragging());
    ASSERT_TRUE(driver.Focus(kEditId));
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_TRUE(cursor.IsVisible());
    EXPECT_EQ(cursor.DisplayCount(), 0);
    EXPECT_EQ(ctx.GetCapture(), nullptr);
    EXPECT_FALSE(ctx.RelativeMouseMode());
    driver.MoveMouseTo(bar, {300, Row()});
    ExpectValues(Values(), {1.0, 2.0, 3.0});
}
