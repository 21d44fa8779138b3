// The headless window framework driven as a user would: focus and focus loss, tab order, Enter
// and Escape, sent and posted messages, timers, modal loops, list and combo boxes, prompts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_data.h"
#include "platform/ui/edit.h"
#include "platform/ui/fixed_prompts.h"
#include "platform/ui/list_box.h"
#include "platform/ui/scripted_prompts.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"

using namespace nimbrel;

namespace {

constexpr ControlTemplate kControls[] = {
    {101, ControlKind::kEdit, "", 10, 10, 60, 12, 0},
    {kIdStatic, ControlKind::kStatic, "Label", 80, 10, 40, 12, 0},
    {102, ControlKind::kEdit, "", 10, 30, 60, 12, 0},
    {103, ControlKind::kRadioButton, "A", 10, 50, 40, 10, kStyleGroup},
    {104, ControlKind::kRadioButton, "B", 10, 62, 40, 10, 0},
    {105, ControlKind::kRadioButton, "C", 10, 74, 40, 10, 0},
    {106, ControlKind::kCheckBox, "Check", 10, 90, 40, 10, kStyleGroup},
    {107, ControlKind::kEdit, "", 80, 30, 40, 12, kStyleHidden},
    {108, ControlKind::kPushButton, "Disabled", 80, 50, 40, 14, kStyleDisabled},
    {109, ControlKind::kListBox, "", 130, 10, 60, 48, kStyleMultipleSel},
    {110, ControlKind::kComboBox, "", 130, 70, 60, 12, kStyleSorted},
    {kIdOk, ControlKind::kPushButton, "OK", 130, 100, 40, 14, kStyleDefault | kStyleGroup},
    {kIdCancel, ControlKind::kPushButton, "Cancel", 180, 100, 40, 14, 0},
};
constexpr DialogTemplate kTestDialog{900, "Test", 240, 130, 0, kControls};

constexpr ControlTemplate kPageControls[] = {
    {201, ControlKind::kEdit, "", 5, 5, 50, 12, 0},
    {202, ControlKind::kPushButton, "Page button", 5, 20, 50, 14, 0},
};
constexpr DialogTemplate kPage{901, nullptr, 60, 40, 0, kPageControls};

const char* CodeName(int code)
{
    switch (code) {
    case kNotifyClicked: return "clicked";
    case kNotifySetFocus: return "setfocus";
    case kNotifyKillFocus: return "killfocus";
    case kNotifyChange: return "change";
    case kNotifySelChange: return "selchange";
    case kNotifyDoubleClicked: return "dblclk";
    }
    return "?";
}

// Logs commands (except typing), user messages and timer ticks.
class RecordingDialog : public CDialog {
public:
    using CDialog::CDialog;

    std::vector<std::string> log;
    std::function<void(int id, int code)> onCommand;
    std::string textAtOk;

    LResult WindowProc(Msg msg, WParam w, LParam l) override
    {
        if (msg >= NM_USER) {
            log.push_back("user " + std::to_string(msg - NM_USER));
            return 0;
        }
        if (msg == kMsgTimer) log.push_back("timer " + std::to_string(w) + "@" + std::to_string(GetContext()->Now()));
        return CDialog::WindowProc(msg, w, l);
    }

    std::vector<std::string> Filtered(const std::string& what) const
    {
        std::vector<std::string> out;
        for (const std::string& s : log)
            if (s.find(what) != std::string::npos) out.push_back(s);
        return out;
    }

protected:
    bool OnCommand(int id, int code) override
    {
        if (code != kNotifyChange) log.push_back(std::to_string(id) + " " + CodeName(code));
        if (onCommand) onCommand(id, code);
        return CDialog::OnCommand(id, code);
    }
    void OnOK() override
    {
        textAtOk = GetDlgItemText(101);
        CDialog::OnOK();
    }
};

// A dialog in which Enter moves on instead of confirming.
class EnterMovesOnDialog : public RecordingDialog {
public:
    using RecordingDialog::RecordingDialog;
    void OnEnterKey() override { NextDlgCtrl(); }
};

struct UiFixture : ::testing::Test {
    UiFixture()
    {
        ctx.SetPrompts(&prompts);
        dlg.Create(ctx);
    }
    int FocusId() const { return ctx.GetFocus() ? ctx.GetFocus()->GetDlgCtrlID() : 0; }

    CUiContext ctx;
    ScriptedPrompts prompts;
    CUiDriver driver{ctx};
    RecordingDialog dlg{kTestDialog};
};

}  // namespace

TEST_F(UiFixture, ControlsHaveRectanglesInDialogUnitsAndPixels)
{
    const CWnd* edit = dlg.GetDlgItem(101);
    EXPECT_EQ(edit->GetDluRect(), (Rect{10, 10, 70, 22}));
    // 6 by 13 pixel base units: x * 6 / 4 and y * 13 / 8, rounded half away from zero.
    EXPECT_EQ(edit->GetWindowRect(), (Rect{15, 16, 105, 36}));
    EXPECT_EQ(dlg.GetWindowRect().Width(), 360);
    EXPECT_EQ(dlg.GetWindowRect().Height(), 211);
    EXPECT_EQ(DluToPixels(Rect{0, 0, 435, 236}), (Rect{0, 0, 653, 384}));
    EXPECT_TRUE(CheckDialogTemplate(kTestDialog).empty());
    EXPECT_FALSE(dlg.GetDlgItem(107)->IsShown());
    EXPECT_FALSE(dlg.GetDlgItem(108)->IsWindowEnabled());
    // The first tab stop has the focus after set-up.
    EXPECT_EQ(FocusId(), 101);
}

TEST_F(UiFixture, FocusLossIsNotifiedBeforeTheGain)
{
    driver.Focus(102);
    dlg.log.clear();
    driver.Tab();
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"102 killfocus", "103 setfocus"}));
}

TEST_F(UiFixture, AFieldThatRefusesItsValueKeepsTheFocus)
{
    // The page's reaction to a refused value: the focus goes back to the field from inside its
    // own focus-loss notification. The control that was to get the focus never hears of it.
    dlg.onCommand = [&](int id, int code) {
        if (id == 102 && code == kNotifyKillFocus) dlg.GotoDlgCtrl(*dlg.GetDlgItem(102));
    };
    driver.Focus(102);
    dlg.log.clear();
    driver.Tab();
    EXPECT_EQ(FocusId(), 102);
    EXPECT_TRUE(dlg.Filtered("103").empty());
}

TEST_F(UiFixture, TabOrderSkipsStaticsHiddenDisabledAndUncheckedRadios)
{
    CDialog page(kPage);
    ASSERT_TRUE(page.Create(dlg));
    dlg.CheckRadioButton(103, 105, 104);
    std::vector<int> order{FocusId()};
    for (int i = 0; i < 10; ++i) {
        driver.Tab();
        order.push_back(FocusId());
    }
    EXPECT_EQ(order, (std::vector<int>{101, 102, 104, 106, 109, 110, kIdOk, kIdCancel, 201, 202, 101}));
    driver.ShiftTab();
    EXPECT_EQ(FocusId(), 202);

    // Tab into an edit selects its text; a hidden page leaves the tab order.
    dlg.SetDlgItemText(102, "abc");
    driver.Focus(101);
    driver.Tab();
    int start = -1, end = -1;
    dlg.Item<CEdit>(102)->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    page.ShowWindow(false);
    driver.Focus(kIdCancel);
    driver.Tab();
    EXPECT_EQ(FocusId(), 101);
}

TEST_F(UiFixture, RadioButtonsOfAGroupExcludeEachOther)
{
    auto* b = dlg.Item<CButton>(104);
    auto* c = dlg.Item<CButton>(105);
    driver.Click(*b);
    driver.Click(*c);
    EXPECT_EQ(dlg.GetCheckedRadioButton(103, 105), 105);
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_EQ(FocusId(), 105);
    driver.Click(*dlg.GetDlgItem(106));
    driver.PressSpace();
    EXPECT_EQ(dlg.IsDlgButtonChecked(106), 0);  // clicked on, then Space off
    EXPECT_EQ(dlg.GetCheckedRadioButton(103, 105), 105);
    // Disabled buttons and statics take no clicks.
    dlg.log.clear();
    driver.Click(*dlg.GetDlgItem(108));
    EXPECT_TRUE(dlg.Filtered("108").empty());
}

TEST_F(UiFixture, EnterAndEscapeGoToTheDialog)
{
    struct Case {
        int focus;
        int key;
        int result;
    } cases[] = {
        {101, kKeyReturn, kIdOk},         // the default button
        {kIdCancel, kKeyReturn, kIdCancel},  // a focused push button is clicked
        {101, kKeyEscape, kIdCancel},
        {201, kKeyReturn, kIdOk},         // a page without a default button passes Enter up
        {201, kKeyEscape, kIdCancel},
    };
    for (const Case& c : cases) {
        RecordingDialog d(kTestDialog);
        d.Create(ctx);
        CDialog page(kPage);
        page.Create(d);
        driver.Focus(*d.FindDescendant(c.focus));
        driver.PressKey(c.key);
        EXPECT_TRUE(d.HasEnded()) << c.focus;
        EXPECT_EQ(d.Result(), c.result) << c.focus;
    }

    EnterMovesOnDialog d(kTestDialog);
    d.Create(ctx);
    driver.PressEnter();
    EXPECT_FALSE(d.HasEnded());
    EXPECT_EQ(FocusId(), 102);
}

TEST_F(UiFixture, PostedMessagesArriveAfterTheCurrentEvent)
{
    dlg.onCommand = [&](int id, int code) {
        if (id != 106 || code != kNotifyClicked) return;
        dlg.PostMessage(NM_USER + 1);
        dlg.SendMessage(NM_USER + 2);
        dlg.log.push_back("handler done");
    };
    driver.Click(*dlg.GetDlgItem(106));
    EXPECT_EQ(dlg.Filtered("user").size(), 2u);
    const auto& log = dlg.log;
    const auto pos = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    EXPECT_LT(pos("user 2"), pos("handler done"));
    EXPECT_LT(pos("handler done"), pos("user 1"));
    EXPECT_EQ(ctx.PostedCount(), 0u);
}

TEST_F(UiFixture, TimersTickInTimeOrderOnTheClock)
{
    dlg.SetTimer(1, 33);
    dlg.SetTimer(2, 50);
    driver.AdvanceClock(99);
    EXPECT_EQ(dlg.Filtered("timer"), (std::vector<std::string>{"timer 1@33", "timer 2@50", "timer 1@66", "timer 1@99"}));
    EXPECT_EQ(ctx.Now(), 99u);

    dlg.log.clear();
    dlg.SetTimer(1, 10);  // restarts with the new period
    dlg.KillTimer(2);
    driver.AdvanceClock(25);
    EXPECT_EQ(dlg.Filtered("timer"), (std::vector<std::string>{"timer 1@109", "timer 1@119"}));
    EXPECT_EQ(ctx.TimerPeriod(dlg, 1), 10u);
    EXPECT_EQ(ctx.TimerPeriod(dlg, 2), 0u);
    dlg.DestroyWindow();
    EXPECT_EQ(ctx.TimerPeriod(dlg, 1), 0u);
}

TEST_F(UiFixture, ModalDialogEndsWithItsResult)
{
    driver.Focus(102);
    RecordingDialog modal(kTestDialog, &dlg);
    bool ownerEnabledDuringModal = true;
    driver.Then([&] { driver.TypeInto(101, "hello"); });
    driver.Then([&] {
        ownerEnabledDuringModal = dlg.IsWindowEnabled();
        driver.Click(kIdOk);
    });
    EXPECT_EQ(modal.DoModal(), kIdOk);
    EXPECT_EQ(modal.textAtOk, "hello");
    EXPECT_FALSE(ownerEnabledDuringModal);
    EXPECT_TRUE(dlg.IsWindowEnabled());
    EXPECT_FALSE(modal.IsWindow());
    EXPECT_EQ(FocusId(), 102);  // back where it was

    // Closing with the close box cancels; a loop without input fails.
    driver.Then([&] { driver.CloseWindow(modal); });
    EXPECT_EQ(modal.DoModal(), kIdCancel);
    EXPECT_EQ(modal.DoModal(), kModalFailed);
}

TEST_F(UiFixture, MultipleSelectionListTogglesEntries)
{
    auto& list = *dlg.Item<CListBox>(109);
    for (const char* s : {"delta", "Alpha", "charlie"}) {
        const int i = list.AddString(s);
        list.SetItemData(i, static_cast<std::uintptr_t>(i + 1) * 10);
    }
    EXPECT_EQ(list.GetText(1), "Alpha");  // not sorted: insertion order
    EXPECT_EQ(list.GetItemData(1), 20u);
    dlg.log.clear();
    driver.ClickListItem(list, 1);
    driver.ClickListItem(list, 2);
    driver.ClickListItem(list, 1);
    EXPECT_EQ(list.GetSelItems(), (std::vector<int>{2}));
    EXPECT_EQ(list.GetCaretIndex(), 1);
    EXPECT_EQ(dlg.Filtered("selchange").size(), 3u);
    list.SetSel(0, true);  // the program's changes are not reported
    EXPECT_EQ(dlg.Filtered("selchange").size(), 3u);
    EXPECT_EQ(list.GetSelCount(), 2);
    driver.PressSpace();  // toggles the caret entry
    EXPECT_TRUE(list.GetSel(1));

    // A double click reports once, after its first click toggled the entry.
    dlg.log.clear();
    driver.DoubleClickListItem(list, 0);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"109 selchange", "109 dblclk"}));
    EXPECT_FALSE(list.GetSel(0));

    // Entries below the visible rows are scrolled into view before the click.
    for (int i = 0; i < 10; ++i) list.AddString("item " + std::to_string(i));
    const int last = list.GetCount() - 1;
    driver.ClickListItem(list, last);
    EXPECT_TRUE(list.GetSel(last));
    EXPECT_GT(list.GetTopIndex(), 0);
    EXPECT_EQ(list.ItemFromPoint({5, list.GetItemRect(last).top + 1}), last);
}

TEST_F(UiFixture, SingleSelectionListAndSortedCombo)
{
    CListBox single;
    ASSERT_TRUE(single.CreateChild(dlg, {290, 0, 350, 60}, 120));  // clear of the template controls
    single.AddString("one");
    single.AddString("two");
    dlg.log.clear();
    driver.ClickListItem(single, 1);
    driver.ClickListItem(single, 0);
    EXPECT_EQ(single.GetCurSel(), 0);
    EXPECT_EQ(single.GetSelCount(), 1);
    EXPECT_EQ(dlg.Filtered("120 selchange").size(), 2u);

    auto& combo = *dlg.Item<CComboBox>(110);
    for (const char* s : {"Wind", "camera", "Gravity", "Death Wish"})
        combo.SetItemDataPtr(combo.AddString(s), const_cast<char*>(s));
    EXPECT_EQ(combo.GetLBText(0), "camera");
    EXPECT_EQ(combo.GetLBText(1), "Death Wish");
    EXPECT_EQ(combo.GetLBText(3), "Wind");
    EXPECT_STREQ(static_cast<const char*>(combo.GetItemDataPtr(2)), "Gravity");
    EXPECT_EQ(combo.FindStringExact(-1, "gravity"), 2);
    EXPECT_EQ(combo.FindString(-1, "de"), 1);

    dlg.log.clear();
    driver.SelectComboItem(combo, "Wind");
    EXPECT_EQ(combo.GetWindowText(), "Wind");
    combo.SetCurSel(0);
    EXPECT_EQ(dlg.Filtered("110 selchange").size(), 1u);
    // Deleting entries before the selection keeps it on the same entry.
    combo.SetCurSel(3);
    combo.DeleteString(0);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetWindowText(), "Wind");
    combo.DeleteString(2);
    EXPECT_EQ(combo.GetCurSel(), kListError);
    EXPECT_EQ(combo.GetWindowText(), "");
}

TEST_F(UiFixture, ControlObjectTakesOverATemplateControl)
{
    class Field : public CEdit {};
    Field field;
    ASSERT_TRUE(field.SubclassDlgItem(102, dlg));
    EXPECT_EQ(dlg.GetDlgItem(102), &field);
    EXPECT_EQ(field.GetDluRect(), (Rect{10, 30, 70, 42}));
    driver.Focus(101);
    driver.Tab();
    EXPECT_EQ(ctx.GetFocus(), &field);
    driver.Type("kept");
    dlg.DestroyWindow();
    EXPECT_FALSE(field.IsWindow());
    EXPECT_EQ(field.GetWindowText(), "kept");
    EXPECT_EQ(ctx.GetFocus(), nullptr);
    // The next window of the dialog is taken over again.
    dlg.Create(ctx);
    EXPECT_TRUE(field.SubclassDlgItem(102, dlg));
}

TEST_F(UiFixture, DialogFieldsRefuseBadNumbersWithTheStandardMessages)
{
    int value = 7;
    dlg.SetDlgItemText(102, "51");
    EXPECT_FALSE(ReadIntField(dlg, 102, value, 1, 50));
    dlg.SetDlgItemText(102, "x1");
    EXPECT_FALSE(ReadIntField(dlg, 102, value, 1, 50));
    dlg.SetDlgItemText(102, "-1");
    unsigned u = 3;
    EXPECT_FALSE(ReadUnsignedField(dlg, 102, u));
    EXPECT_EQ(prompts.MessageTexts(), (std::vector<std::string>{"Please enter an integer between 1 and 50.",
                                                                "Please enter an integer.",
                                                                "Please enter a positive integer."}));
    EXPECT_EQ(prompts.Last()->caption, "Nimbrel Create");
    EXPECT_EQ(FocusId(), 102);
    EXPECT_EQ(value, 7);
    dlg.SetDlgItemText(102, " 50 ");
    EXPECT_TRUE(ReadIntField(dlg, 102, value, 1, 50));
    EXPECT_EQ(value, 50);
}

TEST_F(UiFixture, ToolTipsShowWhileActive)
{
    dlg.AddToolTip(106, "Tick me");
    EXPECT_EQ(driver.ToolTip(*dlg.GetDlgItem(106)), "");
    dlg.ActivateToolTips(true);
    EXPECT_EQ(driver.ToolTip(*dlg.GetDlgItem(106)), "Tick me");
    EXPECT_EQ(driver.ToolTip(*dlg.GetDlgItem(101)), "");
}

TEST(Prompts, ScriptedAnswersAndRecords)
{
    ScriptedPrompts p;
    p.AnswerMessage(kIdYes);
    EXPECT_EQ(p.MessageBox("Note", "Title", MessageButtons::kOk), kIdOk);  // takes no queued answer
    EXPECT_EQ(p.MessageBox("Record?", "Title", MessageButtons::kYesNo), kIdYes);
    EXPECT_EQ(p.MessageBox("Clear Project?", "Title", MessageButtons::kOkCancel), kIdCancel);  // unscripted
    EXPECT_EQ(p.UnscriptedCount(), 1u);

    p.ChooseFiles({"/a/one.lwo", "/a/two.lwo"});
    std::vector<std::string> paths;
    FileDialogRequest open{false, "Browse", "Objects (*.lwo)|*.lwo||", ".lwo", "/a", "", kFileMustExist};
    EXPECT_TRUE(p.FileDialog(open, paths));
    EXPECT_EQ(paths, (std::vector<std::string>{"/a/one.lwo"}));  // one file without multiple selection
    EXPECT_EQ(p.Last()->file.defaultExtension, ".lwo");
    p.CancelFileDialog();
    EXPECT_FALSE(p.FileDialog(open, paths));
    EXPECT_TRUE(paths.empty());

    std::uint32_t colour = 0x123456;
    p.ChooseColour(0xff00);
    EXPECT_TRUE(p.ChooseColor(colour));
    EXPECT_EQ(colour, 0xff00u);
    EXPECT_EQ(p.Last()->colour, 0x123456u);
    EXPECT_EQ(p.PendingAnswers(), 0u);
}

TEST(Prompts, FixedAnswersAreLogged)
{
    std::ostringstream log;
    FixedPrompts p(&log);
    EXPECT_EQ(p.MessageBox("Overwrite?", "Nimbrel", MessageButtons::kYesNo), kIdYes);
    EXPECT_EQ(p.MessageBox("Done", "Nimbrel", MessageButtons::kOk), kIdOk);
    std::vector<std::string> paths;
    EXPECT_FALSE(p.FileDialog(FileDialogRequest{}, paths));
    EXPECT_EQ(log.str(), "Nimbrel: Overwrite?\nNimbrel: Done\nFile dialog: cancelled\n");
}
