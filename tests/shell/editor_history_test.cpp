// The editor's history: every kind of change undoes to the text before it and redoes to the
// text after it, a whole preview drag is one step, the transport's frame stays, and unsaved
// changes are never lost on close, load or clear without the question.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "editor/camera_item.h"
#include "editor/camera_page.h"
#include "shell/editor_history.h"
#include "shell/main_dialog.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/scripted_prompts.h"
#include "platform/ui/ui_types.h"
#include "project/directories.h"
#include "support/temp_folder.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

fs::path NewTempFolder() { return test::NewTempFolder("nimbrel-history"); }

// Public: the change table's steps reach into it.
class EditorHistoryTest : public ::testing::Test {
public:
    EditorHistoryTest()
    {
        editor.ProjectOptions().outputDirectory = folder.string() + "/";
        editor.SetUp();
        history.Start();
    }
    ~EditorHistoryTest() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    std::string Text()
    {
        std::ostringstream out;
        editor.ProjectFile().Write(out);
        return out.str();
    }
    CItemPage& Page(const char* type) { return *editor.TypeTable().FindType(type); }
    CCameraPage& Camera() { return static_cast<CCameraPage&>(Page("Camera")); }
    std::string SavedCopy(const char* name)
    {
        const std::string path = (folder / name).string();
        EXPECT_EQ(editor.SaveProject(path), SaveResult::kSaved);
        return path;
    }

    fs::path folder = NewTempFolder();
    SettingsStore store{folder / "settings"};
    Directories directories{store};
    ScriptedPrompts prompts;
    CMainDialog editor{directories, &prompts};
    CEditorHistory history{editor};
};

}  // namespace

TEST_F(EditorHistoryTest, EveryKindOfChangeUndoesAndRedoes)
{
    struct Change {
        const char* kind;
        std::function<void(EditorHistoryTest&)> make;
    };
    const Change changes[] = {
        {"typed value", [](EditorHistoryTest& t) {
             t.editor.SelectItemType("Camera");
             t.Camera().PositionBox(0).SetValue(3.5);
             t.Camera().LeaveNumericField();
         }},
        {"create", [](EditorHistoryTest& t) {
             t.editor.SelectItemType("Gravity");
             t.editor.Create();
         }},
        {"remove", [](EditorHistoryTest& t) {
             t.editor.SelectItemType("Death Wish");
             t.editor.Remove();
         }},
        {"rename", [](EditorHistoryTest& t) {
             t.editor.SelectItemType("Camera");
             t.Camera().SetNameText("Top");
             t.Camera().LeaveNameField();
         }},
        {"connection", [](EditorHistoryTest& t) {
             CItemPage& shader = t.Page("Particle Shader");
             shader.ToggleConnection(*t.Page("Particle Group").FindInstance("NBGROUP"), false);
         }},
        {"project options", [](EditorHistoryTest& t) { t.editor.ProjectOptions().stopFrame = 120; }},
        {"viewing preferences", [](EditorHistoryTest& t) {
             t.editor.View([](CViewingPreferences& v) {
                 v.SetGridSize(7);
                 return true;
             });
         }},
        {"preview drag of twenty moves", [](EditorHistoryTest& t) {
             t.editor.SelectItemType("Camera");
             for (int i = 0; i < 20; ++i) t.Camera().DragActive(3, 1, kMouseLeft);
         }},
        {"clear project", [](EditorHistoryTest& t) {
             t.prompts.AnswerMessage(kIdNo);  // "Save changes to the project?"
             t.prompts.AnswerMessage(kIdOk);  // "Clear Project?"
             EXPECT_TRUE(t.history.Clear());
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.kind);
        const std::string before = Text();
        change.make(*this);
        history.Checkpoint();
        const std::string after = Text();
        ASSERT_NE(after, before);
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(Text(), before);
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(Text(), after);
        EXPECT_FALSE(history.Redo());
    }
    EXPECT_EQ(prompts.UnscriptedCount(), 0u);
}

TEST_F(EditorHistoryTest, UndoKeepsThePageTheActiveInstanceTheViewSourceAndTheFrame)
{
    editor.SelectItemType("Camera");
    editor.Create();  // "Camera (  2)" becomes active
    const std::string second = editor.InstanceList().SelectedText();
    history.Checkpoint();
    editor.SelectCameraSource(second);
    editor.SelectMouseTarget("Rotate");
    ASSERT_TRUE(editor.SimulateToFrame(12));
    Camera().PositionBox(1).SetValue(2.0);
    Camera().LeaveNumericField();
    history.Checkpoint();

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(editor.ItemTypeList().SelectedText(), "Camera");
    EXPECT_EQ(editor.InstanceList().SelectedText(), second);
    EXPECT_EQ(editor.ViewSourceList().SelectedText(), second);
    EXPECT_EQ(editor.ManipulatorList().SelectedText(), "Rotate");
    EXPECT_EQ(editor.Transport().CurrentFrame(), 12) << "the time is no project change";
    EXPECT_TRUE(history.Modified());

    // Undoing the creation: the instance has gone, its neighbour is shown.
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(editor.InstanceList().Texts(), std::vector<std::string>{"Camera"});
    EXPECT_FALSE(history.Modified());
    EXPECT_FALSE(history.CanUndo());
}

TEST_F(EditorHistoryTest, NothingIsKeptOrUndoneWhileRecording)
{
    editor.ClickRecord();
    editor.ClickStep();
    EXPECT_FALSE(history.Checkpoint());
    EXPECT_FALSE(history.CanUndo());
    editor.ClickRecord();
}

TEST_F(EditorHistoryTest, TheQuestionGuardsCloseLoadAndClear)
{
    const std::string other = SavedCopy("other.prj");
    struct Case {
        const char* action;  // "close", "load", "clear"
        bool modified;
        int answer;          // to "Save changes to the project?"; 0: not asked
        bool goesOn;
    };
    const Case cases[] = {
        {"close", false, 0, true},      {"close", true, kIdCancel, false}, {"close", true, kIdNo, true},
        {"close", true, kIdYes, true},  {"load", true, kIdCancel, false},  {"load", true, kIdNo, true},
        {"load", false, 0, true},       {"clear", true, kIdCancel, false}, {"clear", true, kIdNo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.modified ? " modified" : " unmodified"));
        history.Start();
        if (c.modified) {
            editor.ProjectOptions().stopFrame += 1;
            history.Checkpoint();
        }
        ASSERT_EQ(history.Modified(), c.modified);
        prompts.ClearRecords();
        const std::string saveAs = (folder / "saved.prj").string();
        if (c.answer) prompts.AnswerMessage(c.answer);
        if (c.answer == kIdYes) prompts.ChooseFiles({saveAs});  // untitled: asks for a name
        bool wentOn = false;
        if (std::string(c.action) == "close") wentOn = history.Close();
        if (std::string(c.action) == "load") wentOn = history.Load(other);
        if (std::string(c.action) == "clear") {
            if (c.answer != kIdCancel) prompts.AnswerMessage(kIdOk);  // "Clear Project?"
            wentOn = history.Clear();
        }
        EXPECT_EQ(wentOn, c.goesOn);
        const bool asked = !prompts.Records().empty() && prompts.Records().front().text == kSaveChangesQuestion;
        EXPECT_EQ(asked, c.answer != 0);
        if (asked) {
            EXPECT_EQ(prompts.Records().front().buttons, MessageButtons::kYesNoCancel);
        }
        if (c.answer == kIdYes) {
            EXPECT_TRUE(fs::exists(saveAs));
            EXPECT_FALSE(history.Modified());
            EXPECT_EQ(history.FileName(), saveAs);
        }
        if (!c.goesOn) {
            EXPECT_TRUE(history.Modified()) << "the changes are still there";
        }
        if (std::string(c.action) == "close") editor.SetUp();
        EXPECT_EQ(prompts.UnscriptedCount(), 0u);
        EXPECT_EQ(prompts.PendingAnswers(), 0u);
    }
}

TEST_F(EditorHistoryTest, TitleShowsTheFileAndTheUnsavedMark)
{
    EXPECT_EQ(history.Title(), "untitled - Nimbrel Create");
    editor.ProjectOptions().stopFrame = 30;
    history.Checkpoint();
    EXPECT_EQ(history.Title(), "untitled* - Nimbrel Create");
    const std::string path = (folder / "scene.prj").string();
    ASSERT_TRUE(history.SaveTo(path));
    EXPECT_EQ(history.Title(), "scene.prj - Nimbrel Create");

    // "Save Project..." proposes the project's file.
    prompts.ChooseFiles({path});
    ASSERT_TRUE(history.SaveWithDialog());
    EXPECT_EQ(prompts.Last()->file.fileName, path);

    // Loading is a step of its own: undo brings back the project and its file name.
    const std::string other = SavedCopy("other.prj");
    editor.ProjectOptions().stopFrame = 31;
    ASSERT_TRUE(history.SaveTo(path));
    ASSERT_TRUE(history.Load(other));
    EXPECT_EQ(history.Title(), "other.prj - Nimbrel Create");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(history.FileName(), path);
    EXPECT_EQ(editor.ProjectOptions().stopFrame, 31);
}

TEST_F(EditorHistoryTest, UndoBringsBackEveryValueExactly)
{
    // Values that six digits would round: a third of a metre, 6 degrees in radians.
    editor.SelectItemType("Camera");
    ASSERT_NE(editor.Create(), nullptr);
    Camera().PositionBox(0).SetValue(1.0 / 3.0);
    Camera().RotationBox(0).SetValue(6.0 * std::numbers::pi / 180.0);
    Camera().LeaveNumericField();
    history.Checkpoint();
    const Vector3D position = Camera().ActiveCamera()->Position();
    const Vector3D rotation = Camera().ActiveCamera()->Rotation();
    ASSERT_EQ(position.x, 1.0 / 3.0);

    editor.Remove();
    history.Checkpoint();
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(editor.SelectActiveInstance("Camera (  2)"));
    EXPECT_EQ(Camera().ActiveCamera()->Position().x, position.x);
    EXPECT_EQ(Camera().ActiveCamera()->Rotation().x, rotation.x);
    // The saved file keeps its six digits.
    EXPECT_NE(Text().find("(0.333333 "), std::string::npos);
}
