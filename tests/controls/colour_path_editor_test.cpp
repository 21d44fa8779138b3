// The colour path editor run modally as a user would: opening, the three value edits, Create Key
// with its prompt, Delete Key, the key bar and the colour editor editing the current key, the
// keyboard, and OK handing back the edited copy while Cancel leaves the path alone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "colour_test_support.h"
#include "controls/colour_path_editor.h"
#include "project/notifications.h"

using namespace nimbrel;
using namespace nimbrel::test;

namespace {

constexpr ControlTemplate kOwnerControls[] = {
    {kIdOk, ControlKind::kPushButton, "OK", 4, 4, 40, 14, 0},
};
constexpr DialogTemplate kOwner{902, "Owner", 100, 40, 0, kOwnerControls};

constexpr uint32_t kBlack = 0xFF000000, kOrange = 0xFF3264C8;  // (0 0 0 255), (200 100 50 255)

using Keys = std::vector<std::pair<double, uint32_t>>;

struct PathEditorFixture : UiFixture {
    PathEditorFixture()
    {
        owner.Create(ctx);
        path.Clear();
        path.Insert(0.0, kBlack);
        path.Insert(10.0, kOrange);
        path.RecomputeSegments();
    }
    static Keys KeysOf(const CColorPath& p)
    {
        Keys k;
        for (size_t i = 0; i < p.KeyCount(); ++i) k.emplace_back(p.Key(i).value, p.Key(i).colour);
        return k;
    }
    CColorPathEditor& E() { return *dynamic_cast<CColorPathEditor*>(ctx.ActiveModal()); }
    CKeyValuePrompt* Prompt() { return dynamic_cast<CKeyValuePrompt*>(ctx.ActiveModal()); }
    std::string Text(int id) { return E().GetDlgItemText(id); }
    // Leaves the edit by Tab after typing into it.
    void Enter(int id, const std::string& text)
    {
        CWnd* field = E().FindDescendant(id);
        ASSERT_NE(field, nullptr) << id;
        driver.TypeInto(*field, text);
        driver.Tab();
    }
    void TypeKeyValue(const std::string& text)
    {
        driver.Then([this, text] {
            ASSERT_NE(Prompt(), nullptr);
            prefills.push_back(Prompt()->GetDlgItemText(CKeyValuePrompt::kValueField));
            driver.TypeInto(*Prompt()->GetDlgItem(CKeyValuePrompt::kValueField), text);
            driver.PressEnter();
        });
    }
    bool Run(std::string title = "Age Variant Path Editor", std::string axis = "Time")
    {
        return CColorPathEditor::Edit(owner, path, title, axis);
    }
    void Close(int button)
    {
        driver.Then([this, button] { driver.Click(*E().GetDlgItem(button)); });
    }

    RecordingHost owner{kOwner};
    CColorPath path;
    std::vector<std::string> prefills;
};

}  // namespace

TEST_F(PathEditorFixture, OpensOnTheLowestKeyWithLabelsFromTheAxis)
{
    driver.Then([&] {
        EXPECT_EQ(E().GetWindowText(), "Speed Variant Path Editor");
        EXPECT_EQ(Text(1161), "Start Speed");
        EXPECT_EQ(Text(1036), "Current Key Speed");
        EXPECT_EQ(Text(1162), "End Speed");
        EXPECT_EQ(Text(1021), "0");
        EXPECT_EQ(Text(1029), "0");
        EXPECT_EQ(Text(1022), "10");
        ASSERT_NE(E().CurrentKey(), nullptr);
        EXPECT_EQ(E().CurrentKey()->value, 0.0);
        EXPECT_EQ(E().Strip().SelectedKey(), E().CurrentKey());
        EXPECT_EQ(E().Picker().GetColour(), kBlack);
        EXPECT_EQ(&E().EditedPath(), E().Strip().Path());  // the bar shows the copy
        EXPECT_NE(&E().EditedPath(), &path);
        // Enter moves on instead of closing.
        driver.Focus(1021);
        driver.PressEnter();
        EXPECT_EQ(ctx.GetFocus(), E().GetDlgItem(1029));
    });
    Close(kIdCancel);
    EXPECT_FALSE(Run("Speed Variant Path Editor", "Speed"));
}

TEST_F(PathEditorFixture, OkHandsBackTheEditedPathCancelLeavesItAlone)
{
    const Keys before = KeysOf(path);
    // Three keys created and coloured, then Cancel.
    for (const char* value : {"3", "5", "7"}) {
        driver.Then([&] { driver.Click(1019); });
        TypeKeyValue(value);
        driver.Then([&] { Enter(1088, "200"); });  // the picker's red
    }
    driver.Then([&] { EXPECT_EQ(E().EditedPath().KeyCount(), 5u); });
    Close(kIdCancel);
    EXPECT_FALSE(Run());
    EXPECT_EQ(KeysOf(path), before);

    // The same with OK.
    driver.Then([&] { driver.Click(1019); });
    TypeKeyValue("4");
    driver.Then([&] { Enter(1088, "200"); });
    Close(1158);
    EXPECT_TRUE(Run());
    EXPECT_EQ(KeysOf(path), (Keys{{0.0, kBlack}, {4.0, 0xFF0000C8}, {10.0, kOrange}}));
    EXPECT_EQ(path.Evaluate(2.0), 0xFF000064u);  // segments recomputed
    EXPECT_EQ(prefills, (std::vector<std::string>{"1", "4", "6", "1"}));
    EXPECT_EQ(prompts.UnscriptedCount(), 0u);
}

TEST_F(PathEditorFixture, CreateKeyAsksUntilTheValueIsUnique)
{
    driver.Then([&] { driver.Click(1019); });
    TypeKeyValue("9.99999999999");   // key 10 lies within 1e-10 above it
    TypeKeyValue("-2");
    TypeKeyValue("ten");
    TypeKeyValue("10.00000000001");  // only keys at or above count
    driver.Then([&] {
        ASSERT_NE(E().CurrentKey(), nullptr);
        EXPECT_EQ(E().CurrentKey()->value, 10.00000000001);
        EXPECT_EQ(E().CurrentKey()->colour, kBlack);  // the colour of the key that was current
        EXPECT_EQ(E().Strip().SelectedKey(), E().CurrentKey());
        // Shown as the unit edit boxes show numbers; a field left as shown keeps the exact value.
        EXPECT_EQ(Text(1029), "10");
        EXPECT_EQ(Text(1022), "10");  // the range widened to it
        driver.Focus(1029);
        driver.Tab();
        driver.Focus(1022);
        driver.Tab();
        EXPECT_EQ(E().CurrentKey()->value, 10.00000000001);
        EXPECT_EQ(E().Strip().RangeEnd(), 10.00000000001);
        // A prompt cancelled adds nothing.
        driver.Click(1019);
    });
    driver.Then([&] {
        prefills.push_back(Prompt()->GetDlgItemText(CKeyValuePrompt::kValueField));
        driver.PressEscape();
    });
    driver.Then([&] { EXPECT_EQ(E().EditedPath().KeyCount(), 3u); });
    Close(kIdCancel);
    Run();
    EXPECT_EQ(prompts.MessageTexts(), (std::vector<std::string>{"Value must be unique", "All Keys must be non-negative",
                                                                "Please enter a number."}));
    EXPECT_EQ(prompts.Records()[0].caption, "Error");
    EXPECT_EQ(prompts.Records()[1].caption, "ColorPath Editor Error");
    // Each refusal showed the prompt again with what had been entered.
    EXPECT_EQ(prefills, (std::vector<std::string>{"1", "9.99999999999", "-2", "ten", "11"}));
}

TEST_F(PathEditorFixture, DeleteKeyAsksAndKeepsTheLastKey)
{
    prompts.AnswerMessage(kIdCancel);
    prompts.AnswerMessage(kIdOk);
    driver.Then([&] {
        driver.Focus(1029);
        driver.PressKey(kKeyTab);
        driver.KeyDown(kKeyAlt);
        driver.PressKey(kKeyEnd);  // key 10 current
        driver.KeyUp(kKeyAlt);
        driver.Click(1027);  // Cancel: kept
        EXPECT_EQ(E().EditedPath().KeyCount(), 2u);
        driver.Click(1027);  // OK: deleted, the lowest key current
        EXPECT_EQ(KeysOf(E().EditedPath()), (Keys{{0.0, kBlack}}));
        EXPECT_EQ(E().CurrentKey(), &E().EditedPath().Key(0));
        EXPECT_EQ(E().Strip().SelectedKey(), E().CurrentKey());
        EXPECT_EQ(Text(1029), "0");
        driver.Click(1027);  // the only key
        EXPECT_EQ(E().EditedPath().KeyCount(), 1u);
    });
    Close(1158);
    EXPECT_TRUE(Run());
    EXPECT_EQ(prompts.MessageTexts(), (std::vector<std::string>{"Delete current key?", "Delete current key?",
                                                                "The last key can not be deleted."}));
    EXPECT_EQ(prompts.Records()[0].caption, "Request");
    EXPECT_EQ(prompts.Records()[0].buttons, MessageButtons::kOkCancel);
    EXPECT_EQ(prompts.Records()[2].caption, "Warning");
    EXPECT_EQ(KeysOf(path), (Keys{{0.0, kBlack}}));
}

TEST_F(PathEditorFixture, RangeEditsRefuseAnEmptyOrNegativeRange)
{
    driver.Then([&] {
        struct Case {
            int field;
            const char* text;
            bool valid;
            double start, end;
        } cases[] = {
            {1022, "5", true, 0, 5},
            {1021, "5", false, 0, 5},  // start 5 and end 5
            {1021, "-1", false, 0, 5},
            {1021, "x", false, 0, 5},
            {1021, "2", true, 2, 5},
            {1022, "1", false, 2, 5},
        };
        for (const Case& c : cases) {
            prompts.ClearRecords();
            Enter(c.field, c.text);
            EXPECT_EQ(prompts.MessageTexts().size(), c.valid ? 0u : 1u) << c.field << " " << c.text;
            EXPECT_EQ(E().Strip().RangeStart(), c.start) << c.text;
            EXPECT_EQ(E().Strip().RangeEnd(), c.end) << c.text;
            EXPECT_EQ(Text(1021), CColorPathEditor::FormatValue(c.start));  // back to the previous values
            EXPECT_EQ(Text(1022), CColorPathEditor::FormatValue(c.end));
        }
        ASSERT_NE(prompts.Last(), nullptr);
        EXPECT_EQ(prompts.Last()->text, "Invalid Values");
        EXPECT_EQ(prompts.Last()->caption, "Color Path Editor Error");
    });
    Close(kIdCancel);
    Run();
}

TEST_F(PathEditorFixture, CurrentKeyEditMovesTheKey)
{
    driver.Then([&] {
        Enter(1029, "-3");
        EXPECT_EQ(prompts.MessageTexts(), (std::vector<std::string>{"All Keys must be non-negative"}));
        EXPECT_EQ(Text(1029), "0");
        Enter(1029, "10");  // another key's value: back without a message
        EXPECT_EQ(Text(1029), "0");
        EXPECT_EQ(prompts.MessageTexts().size(), 1u);
        ColorKey* key = E().CurrentKey();
        Enter(1029, "12.5");
        EXPECT_EQ(KeysOf(E().EditedPath()), (Keys{{10.0, kOrange}, {12.5, kBlack}}));
        EXPECT_EQ(E().CurrentKey(), key);
        EXPECT_EQ(E().Strip().SelectedKey(), key);
        EXPECT_EQ(Text(1029), "12.5");
        EXPECT_EQ(Text(1022), "12.5");  // the range widened to the key
        EXPECT_EQ(E().EditedPath().Evaluate(11.25), 0xFF193264u);  // segments follow the move
    });
    Close(1158);
    EXPECT_TRUE(Run());
    EXPECT_EQ(KeysOf(path), (Keys{{10.0, kOrange}, {12.5, kBlack}}));
}

TEST_F(PathEditorFixture, KeyBarAndPickerEditTheCurrentKey)
{
    driver.Then([&] {
        CColorKeyBar& strip = E().Strip();
        const int row = strip.ColourStripRect().top + 1;
        driver.MouseDown(strip, {strip.MarkerX(10.0), row});
        EXPECT_EQ(E().CurrentKey()->value, 10.0);
        EXPECT_EQ(E().Picker().GetColour(), kOrange);
        EXPECT_EQ(Text(1029), "10");
        driver.MoveMouseBy(-111, 0);  // a quarter of the strip: 2.5 lower
        driver.MouseUp(strip, strip.ScreenToClient(driver.CursorPos()));
        EXPECT_EQ(Text(1029), CColorPathEditor::FormatValue(E().CurrentKey()->value));
        EXPECT_NEAR(E().CurrentKey()->value, 7.5, 1e-12);

        // The picker's colour goes to the current key; its fourth channel stays.
        Enter(1090, "0");  // blue
        EXPECT_EQ(E().CurrentKey()->colour, 0xFF0064C8u);
        // The picker's fourth channel goes to the key's top byte alone.
        E().SendMessage(NM_ALPHA_CHANGED, 0, 128);
        EXPECT_EQ(E().CurrentKey()->colour, 0x800064C8u);
        E().SendMessage(NM_ALPHA_CHANGED, 0, 255);

        // A right click asks for a key at the value under the cursor.
        driver.MouseDown(strip, {strip.MarkerX(2.5), row}, true);
    });
    TypeKeyValue("2.5");
    driver.Then([&] {
        ASSERT_EQ(E().EditedPath().KeyCount(), 3u);
        EXPECT_EQ(E().CurrentKey()->value, 2.5);
        EXPECT_EQ(E().CurrentKey()->colour, 0xFF0064C8u);
    });
    Close(1158);
    EXPECT_TRUE(Run());
    ASSERT_EQ(prefills.size(), 1u);
    EXPECT_NEAR(std::stod(prefills[0]), 2.5, 10.0 / 444);
    ASSERT_EQ(path.KeyCount(), 3u);
    EXPECT_NEAR(path.Key(2).value, 7.5, 1e-12);
}

TEST_F(PathEditorFixture, AltKeysStepThroughTheKeysAndModifiersSwitchTheCursor)
{
    path.Insert(20.0, kOrange);
    driver.Then([&] {
        E().Strip().SetRange(0.0, 5.0);
        CColorKeyBar& strip = E().Strip();
        driver.Focus(1021);
        driver.KeyDown(kKeyControl);
        EXPECT_EQ(strip.CursorShape(), CColorKeyBar::kControlCursor);
        // The display shows the shape of the window under the mouse.
        const Rect bar = strip.GetClientRect();
        const Point onBar = strip.ClientToScreen(Point{bar.Width() / 2, bar.Height() / 2});
        EXPECT_EQ(ctx.CursorShapeAt(onBar), kCursorControl);
        EXPECT_EQ(ctx.CursorShapeAt(strip.ClientToScreen(Point{-30, -30})), kCursorArrow);
        driver.KeyUp(kKeyControl);
        EXPECT_EQ(strip.CursorShape(), CColorKeyBar::kArrowCursor);
        EXPECT_EQ(ctx.CursorShapeAt(onBar), kCursorArrow);
        driver.KeyDown(kKeyAlt);
        EXPECT_EQ(strip.CursorShape(), CColorKeyBar::kAltCursor);
        struct Step {
            int key;
            double current;
            int beeps;
        } steps[] = {{kKeyLeft, 0, 1}, {kKeyRight, 10, 1}, {kKeyRight, 20, 1}, {kKeyRight, 20, 2},
                     {kKeyHome, 0, 2}, {kKeyEnd, 20, 2}};
        for (const Step& s : steps) {
            driver.PressKey(s.key);
            EXPECT_EQ(E().CurrentKey()->value, s.current) << s.key;
            EXPECT_EQ(E().BeepCount(), s.beeps) << s.key;
        }
        // The keys did not reach the focused edit, and the range grew to the keys made current.
        EXPECT_EQ(ctx.GetFocus(), E().GetDlgItem(1021));
        EXPECT_EQ(strip.RangeEnd(), 20.0);
        EXPECT_EQ(Text(1022), "20");
        driver.KeyUp(kKeyAlt);
        EXPECT_EQ(strip.CursorShape(), CColorKeyBar::kArrowCursor);
        // Without Alt the keys are the edit's own.
        driver.PressKey(kKeyHome);
        EXPECT_EQ(E().CurrentKey()->value, 20.0);
    });
    Close(kIdCancel);
    Run();
}

TEST_F(PathEditorFixture, AnEmptyPathOpensWithTheNewPathKey)
{
    path.Clear();
    driver.Then([&] {
        EXPECT_EQ(KeysOf(E().EditedPath()), (Keys{{0.0, 0x00FFFFFFu}}));
        EXPECT_EQ(E().Strip().RangeEnd(), 5.0);
    });
    Close(kIdCancel);
    EXPECT_FALSE(Run());
    EXPECT_TRUE(path.Empty());
}

TEST(PathEditorNumbers, ShowSixDigitsAsTheUnitBoxesDo)
{
    const struct {
        double value;
        const char* shown;
    } cases[] = {{1.24241999999, "1.24242"}, {6.000000000000001, "6"}, {-0.0, "0"}, {0.5, "0.5"}, {1e-7, "1e-07"},
                 {123456789.0, "1.23457e+08"}};
    for (const auto& c : cases) EXPECT_EQ(CColorPathEditor::FormatValue(c.value), c.shown) << c.value;
}
