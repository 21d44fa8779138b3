// The editor's lists and preview after each kind of event: every list shows the project as it
// stands (entries, selection, enabled), the preview looks through the chosen view source and
// sends its drags to the current page, whichever handler ran; and an event draws once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/settings/settings_store.h"
#include "platform/ui/scripted_prompts.h"
#include "platform/ui/ui_types.h"
#include "preview/view_spec.h"
#include "project/directories.h"
#include "project/program_lists.h"
#include "shell/main_dialog.h"
#include "support/temp_folder.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

template <typename T>
std::vector<std::string> SortedNames(const CNamedList<T>& list)
{
    std::vector<std::string> names;
    for (auto& e : list) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    if (names.empty()) names.push_back(CListModel::kNone);
    return names;
}

std::vector<std::string> SortedTexts(const CListModel& list)
{
    std::vector<std::string> texts = list.Texts();
    std::sort(texts.begin(), texts.end());
    return texts;
}

template <typename T>
void ExpectShows(const CListModelOf<T>& list, const CNamedList<T>& source, const T* chosen, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(SortedTexts(list), SortedNames(source));
    EXPECT_EQ(list.Enabled(), !source.Empty());
    if (!source.Empty()) {
        EXPECT_EQ(list.SelectedObject(), chosen);
    }
}

class MainDialogSyncTest : public ::testing::Test {
protected:
    MainDialogSyncTest()
    {
        editor.ProjectOptions().outputDirectory = folder.string();
        editor.SetUp();
    }
    ~MainDialogSyncTest() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    CItemPage& Page(const char* type) { return *editor.TypeTable().FindType(type); }
    CViewSpec* ViewOf(const char* type, const char* name) { return Page(type).FindInstance(name)->ViewSource(); }

    // What every event must leave in view.
    void ExpectInViewOfTheProject()
    {
        CItemPage* page = editor.CurrentPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(editor.ItemTypeList().SelectedObject(), page);
        ExpectShows(editor.InstanceList(), page->Instances(), page->ActiveInstance(), "Active Instance");
        EXPECT_EQ(editor.RemoveEnabled(), !page->Instances().Empty());
        ExpectShows(editor.ManipulatorList(), page->Manipulators(), page->ActiveManipulator(), "Mouse Input Target");
        ExpectShows(editor.ViewSourceList(), CameraSourceList(), editor.ViewSource(), "Camera Source");
        const CViewSpec* looking = editor.ViewSource() ? editor.ViewSource() : &SharedDefaultView();
        EXPECT_EQ(&editor.Preview().Renderer().CurrentView(), looking);
        EXPECT_EQ(editor.Preview().DragTarget(), page);
    }

    fs::path folder = test::NewTempFolder("nimbrel-sync");
    SettingsStore store{folder / "settings"};
    Directories directories{store};
    ScriptedPrompts prompts;
    CMainDialog editor{directories, &prompts};
};

}  // namespace

TEST_F(MainDialogSyncTest, EveryHandlerLeavesTheListsAndThePreviewShowingTheProject)
{
    CProjectItem* wind = nullptr;
    CProjectItem* second = nullptr;
    const std::string project = (folder / "p.prj").string();
    struct Step {
        const char* what;
        std::function<void()> run;
        std::function<void()> also;  // what this step shows besides
    };
    const std::vector<Step> steps = {
        {"set up", [] {}, [&] { EXPECT_EQ(editor.ViewSource(), ViewOf("Camera", "Camera")); }},
        {"choose a type", [&] { ASSERT_TRUE(editor.SelectItemType("Wind")); }, {}},
        {"create", [&] { wind = editor.Create(); }, [&] { EXPECT_EQ(editor.CurrentPage()->ActiveInstance(), wind); }},
        {"rename (names and sources change)", [&] { Page("Wind").RenameInstance(*wind, "Breeze"); },
         [&] { EXPECT_EQ(editor.InstanceList().SelectedText(), "Breeze"); }},
        {"no view source", [&] { ASSERT_TRUE(editor.SelectCameraSource(-1)); },
         [&] { EXPECT_EQ(editor.ViewSource(), nullptr); }},
        // The camera page binds its active camera and has it looked through.
        {"choose the cameras", [&] { ASSERT_TRUE(editor.SelectItemType("Camera")); },
         [&] { EXPECT_EQ(editor.ViewSource(), ViewOf("Camera", "Camera")); }},
        {"create a camera", [&] { second = editor.Create(); },
         [&] { EXPECT_EQ(editor.ViewSource(), second->ViewSource()); }},
        {"choose the first camera", [&] { ASSERT_TRUE(editor.SelectActiveInstance("Camera")); }, {}},
        {"choose a mouse target", [&] { ASSERT_TRUE(editor.SelectMouseTarget("Rotate")); }, {}},
        {"look through the second", [&] { ASSERT_TRUE(editor.SelectCameraSource(Page("Camera").InstanceNameOf(*second))); },
         [&] { EXPECT_EQ(editor.ViewSource(), second->ViewSource()); }},
        {"remove the first camera", [&] { editor.Remove(); },
         [&] { EXPECT_EQ(editor.CurrentPage()->ActiveInstance(), second); }},
        {"remove every view source",
         [&] {
             editor.Remove();
             ASSERT_TRUE(editor.SelectItemType("Fountain Emitter"));
             editor.Remove();
             ASSERT_TRUE(editor.SelectItemType("Wind"));
             editor.Remove();
         },
         [&] {
             EXPECT_TRUE(editor.ViewSourceList().ShowsNone());
             EXPECT_EQ(editor.ViewSource(), nullptr);
             EXPECT_TRUE(editor.InstanceList().ShowsNone());
         }},
        {"a camera again", [&] {
             ASSERT_TRUE(editor.SelectItemType("Camera"));
             second = editor.Create();
         },
         [&] { EXPECT_EQ(editor.ViewSource(), second->ViewSource()); }},
        {"view options", [&] { ASSERT_TRUE(editor.View([](CViewingPreferences&) { return true; })); }, {}},
        {"save and load", [&] {
             ASSERT_EQ(editor.SaveProject(project), SaveResult::kSaved);
             ASSERT_TRUE(editor.SelectItemType("Particle Group"));
             ASSERT_EQ(editor.LoadProject(project), LoadResult::kLoaded);
         },
         [&] { EXPECT_EQ(editor.ItemTypeList().SelectedText(), "Camera"); }},
        {"clear", [&] {
             prompts.AnswerMessage(kIdOk);
             ASSERT_TRUE(editor.ClearProject());
         },
         [&] { EXPECT_EQ(editor.ViewSource(), ViewOf("Camera", "Camera")); }},
        {"reopen", [&] {
             ASSERT_TRUE(editor.SelectItemType("Gravity"));
             editor.Close();
             editor.SetUp();
         },
         [&] { EXPECT_EQ(editor.ItemTypeList().SelectedText(), "Camera"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        ExpectInViewOfTheProject();
        if (step.also) step.also();
    }
}

TEST_F(MainDialogSyncTest, AnEventDrawsThePreviewOnceHoweverManyFramesItSteps)
{
    const unsigned before = editor.Preview().RefreshCount();
    ASSERT_TRUE(editor.SimulateToFrame(12));
    EXPECT_EQ(editor.Preview().RefreshCount(), before + 1);
    // Outside an event a redraw is at once.
    editor.RedrawPreview();
    EXPECT_EQ(editor.Preview().RefreshCount(), before + 2);
}
