// What the window framework does for a user at a real screen: edit layout, selection and the
// clipboard, the combo box's drop-down popup, list scroll bars and the wheel, tool tips after
// their delay, the caret's blink and when the next timed event falls due.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"

using namespace nimbrel;

namespace {

constexpr ControlTemplate kControls[] = {
    {101, ControlKind::kEdit, "", 10, 10, 60, 12, 0},
    {102, ControlKind::kEdit, "", 10, 30, 60, 12, kStyleReadOnly},
    {103, ControlKind::kComboBox, "", 80, 10, 60, 12, 0},
    {104, ControlKind::kListBox, "", 80, 30, 60, 40, 0},
    {105, ControlKind::kPushButton, "Tip", 10, 50, 40, 14, 0},
};
constexpr DialogTemplate kDialog{900, "Input", 160, 90, 0, kControls};

// Without a font every character is 6 pixels wide; the text starts 3 pixels in.
class InputFixture : public ::testing::Test {
protected:
    InputFixture()
    {
        dialog.Create(ctx);
        dialog.AddToolTip(105, "A tip");
        dialog.ActivateToolTips(true);
    }
    CEdit& edit() { return *dialog.Item<CEdit>(101); }
    CComboBox& combo() { return *dialog.Item<CComboBox>(103); }
    CListBox& list() { return *dialog.Item<CListBox>(104); }
    Point CharPoint(CEdit& e, int index) { return {e.PosToX(index) + 1, e.GetClientRect().Height() / 2}; }
    std::string Selected(CEdit& e)
    {
        int s = 0, t = 0;
        e.GetSel(s, t);
        return e.GetWindowText().substr(static_cast<size_t>(s), static_cast<size_t>(t - s));
    }
    void WithKeys(unsigned mods, int key)
    {
        ctx.SetModifiers(mods);
        driver.PressKey(key);
        ctx.SetModifiers(0);
    }

    CUiContext ctx;
    CUiDriver driver{ctx};
    CDialog dialog{kDialog};
};

TEST_F(InputFixture, ClicksPlaceTheCaretAndShiftExtendsTheSelection)
{
    edit().SetWindowText("abcdefgh");
    driver.Focus(edit());
    edit().SetSel(0, 0);
    driver.MouseDown(edit(), CharPoint(edit(), 2));
    driver.MouseUp(edit(), CharPoint(edit(), 2));
    EXPECT_EQ(edit().GetCaret(), 2);
    ctx.SetModifiers(kModShift);
    driver.MouseDown(edit(), CharPoint(edit(), 5));
    driver.MouseUp(edit(), CharPoint(edit(), 5));
    ctx.SetModifiers(0);
    EXPECT_EQ(Selected(edit()), "cde");
    // A drag selects too.
    driver.MouseDown(edit(), CharPoint(edit(), 1));
    driver.MoveMouseTo(edit(), CharPoint(edit(), 4));
    driver.MouseUp(edit(), CharPoint(edit(), 4));
    EXPECT_EQ(Selected(edit()), "bcd");

    // Shift with End and Home moves the caret; the anchor stays where the drag began.
    WithKeys(kModShift, kKeyEnd);
    EXPECT_EQ(Selected(edit()), "bcdefgh");
    WithKeys(kModShift, kKeyHome);
    EXPECT_EQ(Selected(edit()), "a");
    driver.PressKey(kKeyHome);
    WithKeys(kModShift, kKeyRight);
    WithKeys(kModShift, kKeyRight);
    EXPECT_EQ(Selected(edit()), "ab");
}

TEST_F(InputFixture, CutCopyAndPasteGoThroughTheClipboard)
{
    edit().SetWindowText("hello world");
    driver.Focus(edit());
    edit().SetSel(0, 5);
    WithKeys(kModControl, 'C');
    EXPECT_EQ(ctx.GetClipboard().GetText(), "hello");
    driver.PressKey(kKeyEnd);
    WithKeys(kModControl, 'V');
    EXPECT_EQ(edit().GetWindowText(), "hello worldhello");
    edit().SetSel(0, 6);
    WithKeys(kModControl, 'X');
    EXPECT_EQ(edit().GetWindowText(), "worldhello");
    EXPECT_EQ(ctx.GetClipboard().GetText(), "hello ");
    // A paste takes one line without control characters.
    ctx.GetClipboard().SetText("ab\tc\nsecond line");
    WithKeys(kModControl, 'A');
    WithKeys(kModControl, 'V');
    EXPECT_EQ(edit().GetWindowText(), "abc");
    // Control letters are commands, not text.
    ctx.SetModifiers(kModControl);
    driver.Type("q");
    ctx.SetModifiers(0);
    EXPECT_EQ(edit().GetWindowText(), "abc");

    auto& readOnly = *dialog.Item<CEdit>(102);
    readOnly.SetWindowText("fixed");
    driver.Focus(readOnly);
    WithKeys(kModControl, 'X');
    WithKeys(kModControl, 'V');
    EXPECT_EQ(readOnly.GetWindowText(), "fixed");
    EXPECT_EQ(ctx.GetClipboard().GetText(), "ab\tc\nsecond line");  // no cut from a read-only field
    WithKeys(kModControl, 'C');
    EXPECT_EQ(ctx.GetClipboard().GetText(), "fixed");
}

TEST_F(InputFixture, TheCaretStepsOverWholeCharactersAndTheViewScrolls)
{
    edit().SetWindowText("a\xC3\xA9" "b");  // a, e-acute (two bytes), b
    driver.Focus(edit());
    driver.PressKey(kKeyEnd);
    driver.PressKey(kKeyLeft);
    EXPECT_EQ(edit().GetCaret(), 3);
    driver.PressKey(kKeyLeft);
    EXPECT_EQ(edit().GetCaret(), 1);
    driver.PressKey(kKeyDelete);
    EXPECT_EQ(edit().GetWindowText(), "ab");
    driver.Type("\xC3\xA9");
    ctx.Char(kKeyBack);  // Backspace takes the whole character
    EXPECT_EQ(edit().GetWindowText(), "ab");

    edit().SetWindowText(std::string(60, 'x'));
    driver.Focus(edit());
    driver.PressKey(kKeyEnd);
    EXPECT_GT(edit().ScrollOffset(), 0);
    const int caretX = edit().PosToX(edit().GetCaret());
    EXPECT_GE(caretX, edit().TextRect().left);
    EXPECT_LT(caretX, edit().TextRect().right);
    driver.PressKey(kKeyHome);
    EXPECT_EQ(edit().ScrollOffset(), 0);
}

TEST_F(InputFixture, TheDropDownOpensAsAPopupAndChoosesByMouse)
{
    for (const char* s : {"Alpha", "Beta", "Gamma"}) combo().AddString(s);
    combo().SetCurSel(0);
    driver.Click(combo());
    CWnd* popup = combo().DropDownWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsPopup());
    EXPECT_EQ(popup->GetWindowRect().top, combo().ClientToScreen(combo().GetClientRect()).bottom);
    EXPECT_EQ(ctx.GetCapture(), popup);
    EXPECT_EQ(ctx.ActiveWindow(), &dialog);  // a popup is never the active window

    // Releasing on the third row chooses it and closes the list.
    const int rowHeight = ctx.LineHeight();
    const Point third = popup->ClientToScreen(Point{5, 1 + 2 * rowHeight + rowHeight / 2});
    ctx.MouseMove(third);
    ctx.MouseButton(kMsgLButtonDown, third);
    ctx.MouseButton(kMsgLButtonUp, third);
    EXPECT_EQ(combo().GetCurSel(), 2);
    EXPECT_EQ(combo().GetWindowText(), "Gamma");
    EXPECT_FALSE(combo().IsDroppedDown());
    EXPECT_EQ(ctx.GetCapture(), nullptr);

    // A click outside closes it without a change; so does Escape.
    driver.Click(combo());
    ASSERT_TRUE(combo().IsDroppedDown());
    driver.Click(edit());
    EXPECT_FALSE(combo().IsDroppedDown());
    EXPECT_EQ(combo().GetCurSel(), 2);
    driver.Focus(combo());
    driver.PressKey(kKeyF4);
    ASSERT_TRUE(combo().IsDroppedDown());
    driver.PressEscape();
    EXPECT_FALSE(combo().IsDroppedDown());
    // Keys while open move the highlight; Enter chooses.
    driver.PressKey(kKeyF4);
    driver.PressKey(kKeyUp);
    driver.PressEnter();
    EXPECT_EQ(combo().GetCurSel(), 1);
    EXPECT_FALSE(combo().IsDroppedDown());
}

TEST_F(InputFixture, ListScrollBarsAndTheWheelScroll)
{
    for (int i = 0; i < 20; ++i) list().AddString("Entry " + std::to_string(100 + i));
    const Rect bar = list().VerticalBar();
    ASSERT_FALSE(bar.IsEmpty());
    EXPECT_TRUE(list().HorizontalBar().IsEmpty());
    // The lower arrow scrolls one row, the track below the thumb a page.
    driver.MouseDown(list(), {bar.left + 2, bar.bottom - 2});
    driver.MouseUp(list(), {bar.left + 2, bar.bottom - 2});
    EXPECT_EQ(list().GetTopIndex(), 1);
    driver.MouseDown(list(), {bar.left + 2, bar.bottom - bar.Width() - 2});
    driver.MouseUp(list(), {bar.left + 2, bar.bottom - bar.Width() - 2});
    EXPECT_EQ(list().GetTopIndex(), 1 + list().VisibleRows());
    EXPECT_EQ(list().GetCurSel(), kListError);  // bar clicks select nothing
    // The wheel: three rows a notch, away from the user scrolls up.
    ctx.MouseWheel(list().ClientToScreen(Point{5, 5}), 1);
    EXPECT_EQ(list().GetTopIndex(), list().VisibleRows() - 2);
    // A click on a row after scrolling picks that row.
    driver.ClickListItem(list(), 15);
    EXPECT_EQ(list().GetCurSel(), 15);
    // A wide extent brings the horizontal bar.
    list().SetHorizontalExtent(1000);
    EXPECT_FALSE(list().HorizontalBar().IsEmpty());
    list().SetHorizontalScroll(5000);
    EXPECT_EQ(list().GetHorizontalScroll(), 1000 - list().ListArea().Width());
}

TEST_F(InputFixture, ToolTipsShowAfterTheDelayAndGoAgain)
{
    CWnd& button = *dialog.GetDlgItem(105);
    driver.MoveMouseTo(button, {3, 3});
    EXPECT_EQ(ctx.NextTimerDue(), ctx.Now() + CUiContext::kToolTipDelayMs);
    driver.AdvanceClock(CUiContext::kToolTipDelayMs - 1);
    EXPECT_EQ(ctx.ToolTipWindow(), nullptr);
    driver.AdvanceClock(1);
    ASSERT_NE(ctx.ToolTipWindow(), nullptr);
    EXPECT_EQ(ctx.ToolTipShown(), "A tip");
    EXPECT_TRUE(ctx.ToolTipWindow()->IsPopup());
    EXPECT_GT(ctx.ToolTipWindow()->GetWindowRect().top, driver.CursorPos().y);
    driver.AdvanceClock(CUiContext::kToolTipShowMs);
    EXPECT_EQ(ctx.ToolTipWindow(), nullptr);

    // A click ends the hover's tip; a control without a tip shows none.
    driver.MoveMouseTo(edit(), {3, 3});
    driver.MoveMouseTo(button, {4, 4});
    driver.Click(button);
    driver.AdvanceClock(2 * CUiContext::kToolTipDelayMs);
    EXPECT_EQ(ctx.ToolTipWindow(), nullptr);
    driver.MoveMouseTo(edit(), {3, 3});
    driver.AdvanceClock(2 * CUiContext::kToolTipDelayMs);
    EXPECT_EQ(ctx.ToolTipWindow(), nullptr);
}

TEST_F(InputFixture, TheCaretBlinksOnTheClockAndTypingShowsIt)
{
    driver.Focus(edit());
    dialog.ValidateTree();
    EXPECT_TRUE(ctx.CaretVisible());
    EXPECT_EQ(ctx.NextTimerDue(), ctx.Now() + CUiContext::kCaretBlinkMs);
    driver.AdvanceClock(CUiContext::kCaretBlinkMs);
    EXPECT_FALSE(ctx.CaretVisible());
    EXPECT_TRUE(edit().NeedsPaint());
    driver.Type("x");
    EXPECT_TRUE(ctx.CaretVisible());
    // A timer that falls due earlier comes first; without caret, tip or timer nothing is due.
    dialog.SetTimer(7, 100);
    EXPECT_EQ(ctx.NextTimerDue(), ctx.Now() + 100);
    dialog.KillTimer(7);
    ctx.SetFocus(nullptr);
    EXPECT_FALSE(ctx.NextTimerDue().has_value());
}

}  // namespace
