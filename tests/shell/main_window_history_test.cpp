// The editor's window with its history, driven as a user would with no display: Ctrl+Z, Ctrl+Y
// and Ctrl+Shift+Z and the Undo and Redo buttons, a whole preview drag undone in one step back
// to the first picture, the title with the unsaved mark, and the question before closing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "editor/camera_item.h"
#include "editor/camera_page.h"
#include "editor/project_options_dialog.h"
#include "shell/editor_history.h"
#include "shell/main_dialog.h"
#include "shell/main_window.h"
#include "platform/gfx/font.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/scripted_prompts.h"
#include "platform/ui/window_prompts.h"
#include "project/directories.h"
#include "support/temp_folder.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

fs::path NewTempFolder() { return test::NewTempFolder("nimbrel-undo"); }

class MainWindowHistoryTest : public ::testing::Test {
protected:
    MainWindowHistoryTest()
    {
        ctx.SetFont(std::make_shared<CFont>());
        editor.ProjectOptions().outputDirectory = folder.string() + "/";
        editor.SetUp();
        history.Start();
    }
    ~MainWindowHistoryTest() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    CCamera& ActiveCamera() { return *static_cast<CCameraPage*>(editor.TypeTable().FindType("Camera"))->ActiveCamera(); }
    void Chord(int key, bool shift = false)
    {
        driver.KeyDown(kKeyControl);
        if (shift) driver.KeyDown(kKeyShift);
        driver.PressKey(key);
        if (shift) driver.KeyUp(kKeyShift);
        driver.KeyUp(kKeyControl);
    }

    fs::path folder = NewTempFolder();
    SettingsStore store{folder / "settings"};
    Directories directories{store};
    CUiContext ctx;
    CUiDriver driver{ctx};
    CWindowPrompts prompts{ctx};
    CMainDialog editor{directories, &prompts};
    CEditorHistory history{editor};
};

}  // namespace

TEST_F(MainWindowHistoryTest, KeysAndButtonsUndoAndRedoATypedValueAndTheTitleShowsTheMark)
{
    CMainWindow window(editor, nullptr, &history);
    ASSERT_TRUE(window.Create(ctx));
    EXPECT_EQ(window.GetWindowText(), "untitled - Nimbrel Create");
    EXPECT_FALSE(window.GetDlgItem(CMainWindow::kIdUndo)->IsWindowEnabled());

    ASSERT_TRUE(driver.TypeInto(CCameraPage::kIdPositionX, "2.5"));
    driver.Tab();
    EXPECT_DOUBLE_EQ(ActiveCamera().Position().x, 2.5);
    EXPECT_EQ(window.GetWindowText(), "untitled* - Nimbrel Create");
    EXPECT_TRUE(window.GetDlgItem(CMainWindow::kIdUndo)->IsWindowEnabled());

    struct Step {
        const char* what;
        std::function<void()> act;
        double x;
    };
    const Step steps[] = {
        {"Ctrl+Z", [&] { Chord('Z'); }, 0.0},
        {"Ctrl+Y", [&] { Chord('Y'); }, 2.5},
        {"Undo button", [&] { driver.Click(CMainWindow::kIdUndo); }, 0.0},
        {"Ctrl+Shift+Z", [&] { Chord('Z', true); }, 2.5},
        {"Ctrl+Z again", [&] { Chord('Z'); }, 0.0},
        {"Redo button", [&] { driver.Click(CMainWindow::kIdRedo); }, 2.5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_DOUBLE_EQ(ActiveCamera().Position().x, step.x);
        EXPECT_EQ(window.FindDescendant(CCameraPage::kIdPositionX)->GetWindowText(), step.x == 0.0 ? "0 m" : "2.5 m");
        EXPECT_EQ(window.GetWindowText(), step.x == 0.0 ? "untitled - Nimbrel Create" : "untitled* - Nimbrel Create");
    }
    window.DestroyWindow();
}

TEST_F(MainWindowHistoryTest, AWholePreviewDragIsOneStepBackToTheFirstPicture)
{
    CMainWindow window(editor, nullptr, &history);
    ASSERT_TRUE(window.Create(ctx));
    CPreviewWindow& preview = window.PreviewWindow();
    const CImage first = editor.Preview().AreaImage();
    const Point centre{preview.GetClientRect().Width() / 2, preview.GetClientRect().Height() / 2};
    driver.MouseDown(preview, centre);
    auto& cursor = static_cast<VirtualCursor&>(ctx.GetCursor());
    for (int i = 0; i < 20; ++i) driver.MoveMouseBy(3, 1);
    driver.MouseUp(preview, preview.ScreenToClient(cursor.GetPos()));
    ASSERT_NE(ActiveCamera().Position().x, 0.0);
    EXPECT_NE(editor.Preview().AreaImage().Pixels(), first.Pixels());

    Chord('Z');
    EXPECT_EQ(ActiveCamera().Position().x, 0.0);
    EXPECT_EQ(ActiveCamera().Position().y, 1.0);
    EXPECT_EQ(editor.Preview().AreaImage().Pixels(), first.Pixels()) << "the preview shows the first picture again";
    EXPECT_FALSE(history.CanUndo()) << "the twenty moves were one step";
    window.DestroyWindow();
}

TEST_F(MainWindowHistoryTest, ClosingOverUnsavedChangesStopsPlaybackAndAsksAndCancelKeepsTheEditorOpen)
{
    editor.ProjectOptions().stopFrame = 77;  // a change not saved yet
    CMainWindow modal(editor, nullptr, &history);
    std::vector<std::string> questions;
    const auto answer = [&](int button) {
        return [&, button] {
            questions.push_back(ctx.ActiveWindow()->GetDlgItem(CWindowPrompts::kIdMessageText)->GetWindowText());
            driver.Click(button);
        };
    };
    // Playing while Close asks: playback stops before the question, and Cancel leaves the
    // simulation at the frame it had reached.
    driver.Then([&] {
        driver.Click(CMainDialog::kIdPlay);
        driver.AdvanceClock(5 * 33);
        driver.CloseWindow(modal);
    });
    driver.Then([&] {
        driver.AdvanceClock(10 * 33);  // the question stays up a while
        answer(kIdCancel)();
    });
    driver.Then([&] {
        EXPECT_TRUE(modal.IsWindow()) << "Cancel keeps the editor open";
        EXPECT_FALSE(editor.Transport().Playing());
        EXPECT_EQ(editor.Transport().CurrentFrame(), 5);
        driver.Click(CMainDialog::kIdClose);
    });
    driver.Then(answer(kIdNo));
    EXPECT_EQ(modal.DoModal(ctx), kIdOk);
    EXPECT_EQ(questions, (std::vector<std::string>{kSaveChangesQuestion, kSaveChangesQuestion}));
}

TEST_F(MainWindowHistoryTest, ClearProjectInTheOptionsAsksAboutUnsavedChangesAndIsUndone)
{
    CMainWindow window(editor, nullptr, &history);
    ASSERT_TRUE(window.Create(ctx));
    ASSERT_TRUE(driver.TypeInto(CCameraPage::kIdPositionX, "2.5"));
    driver.Tab();
    std::vector<std::string> questions;
    const auto answer = [&](int button) {
        return [&, button] {
            questions.push_back(ctx.ActiveWindow()->GetDlgItem(CWindowPrompts::kIdMessageText)->GetWindowText());
            driver.Click(button);
        };
    };
    driver.Then([&] { driver.Click(CProjectOptionsDialog::kIdClear); });
    driver.Then(answer(kIdNo));  // "Save changes to the project?"
    driver.Then(answer(kIdOk));  // "Clear Project?"
    driver.Then([&] { driver.Click(CProjectOptionsDialog::kIdContinue); });
    driver.Click(CMainDialog::kIdProject);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], kSaveChangesQuestion);
    EXPECT_EQ(ActiveCamera().Position().x, 0.0);
    EXPECT_EQ(window.GetWindowText(), "untitled - Nimbrel Create") << "a cleared project has nothing to lose";

    Chord('Z');
    EXPECT_DOUBLE_EQ(ActiveCamera().Position().x, 2.5) << "the clear is undone";
    window.DestroyWindow();
}

TEST_F(MainWindowHistoryTest, CtrlSSavesAndCtrlOLoadsThroughTheFileDialog)
{
    ScriptedPrompts files;
    editor.SetPrompts(&files);
    CMainWindow window(editor, nullptr, &history);
    ASSERT_TRUE(window.Create(ctx));
    const std::string saved = (folder / "saved.prj").string();

    // Untitled: Ctrl+S asks for a name; the value still being typed goes into the file.
    ASSERT_TRUE(driver.TypeInto(CCameraPage::kIdPositionX, "2.5"));
    files.ChooseFiles({saved});
    Chord('S');
    ASSERT_EQ(files.Records().size(), 1u);
    EXPECT_EQ(window.GetWindowText(), "saved.prj - Nimbrel Create");
    EXPECT_DOUBLE_EQ(ActiveCamera().Position().x, 2.5);
    // With a name it saves there without asking.
    ASSERT_TRUE(driver.TypeInto(CCameraPage::kIdPositionX, "4"));
    Chord('S');
    EXPECT_EQ(files.Records().size(), 1u);
    EXPECT_EQ(window.GetWindowText(), "saved.prj - Nimbrel Create");

    // Ctrl+O asks about unsaved changes first, then loads the chosen file.
    ASSERT_TRUE(driver.TypeInto(CCameraPage::kIdPositionX, "7"));
    driver.Tab();
    files.AnswerMessage(kIdNo);
    files.ChooseFiles({saved});
    Chord('O');
    ASSERT_EQ(files.Records().size(), 3u);
    EXPECT_EQ(files.Records()[1].text, kSaveChangesQuestion);
    EXPECT_DOUBLE_EQ(ActiveCamera().Position().x, 4.0);
    EXPECT_EQ(window.FindDescendant(CCameraPage::kIdPositionX)->GetWindowText(), "4 m");
    EXPECT_EQ(window.GetWindowText(), "saved.prj - Nimbrel Create");
    window.DestroyWindow();
}
