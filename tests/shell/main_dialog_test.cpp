// The editor object without its window: the lists after set-up, Create and Remove with the
// camera sources, reopening, recording every group through the dialog (with a group whose
// name is no file name and a declined question), output failures, and a recorded frame that
// allocates nothing.
#define NIMBREL_DEFINE_ALLOCATION_COUNTER
#include "support/allocation_counter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/main_dialog.h"
#include "shell/recording.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/scripted_prompts.h"
#include "platform/ui/ui_types.h"
#include "preview/view_spec.h"
#include "project/directories.h"
#include "support/temp_folder.h"
#include "project/program_lists.h"
#include "support/bytes.h"

using namespace nimbrel;
using nimbrel::test::ReadAll;
namespace fs = std::filesystem;

namespace {

fs::path NewTempFolder() { return test::NewTempFolder("nimbrel-dialog"); }

class MainDialogTest : public ::testing::Test {
protected:
    MainDialogTest()
    {
        editor.ProjectOptions().outputDirectory = folder.string();
        editor.SetUp();
    }
    ~MainDialogTest() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    CItemPage& Page(const char* type) { return *editor.TypeTable().FindType(type); }
    static std::vector<std::string> Texts(const CListModel& list) { return list.Texts(); }

    fs::path folder = NewTempFolder();
    SettingsStore store{folder / "settings"};
    Directories directories{store};
    ScriptedPrompts prompts;
    CMainDialog editor{directories, &prompts};
};

}  // namespace

TEST_F(MainDialogTest, SetUpShowsTheDefaultProject)
{
    EXPECT_EQ(Texts(editor.ItemTypeList()),
              (std::vector<std::string>{"Camera", "Particle Group", "Collision Detection", "Death Wish",
                                        "Fountain Emitter", "Gravity", "Particle Shader", "Wind"}));
    EXPECT_EQ(editor.ItemTypeList().SelectedText(), "Camera");
    EXPECT_EQ(Texts(editor.InstanceList()), std::vector<std::string>{"Camera"});
    EXPECT_EQ(editor.InstanceList().SelectedText(), "Camera");
    EXPECT_TRUE(editor.RemoveEnabled());
    EXPECT_EQ(editor.ViewSourceList().SelectedText(), "Camera");
    EXPECT_EQ(editor.ViewSource(), Page("Camera").FindInstance("Camera")->ViewSource());
    EXPECT_EQ(&editor.Preview().Renderer().CurrentView(), editor.ViewSource());
    EXPECT_EQ(editor.ParticleGroupNames(), std::vector<std::string>{"NBGROUP"});
    EXPECT_EQ(editor.Transport().FrameText(), "0");
    EXPECT_EQ(editor.Transport().TimeText(), "0.00 s");
    EXPECT_EQ(editor.Preview().DragTarget(), &Page("Camera"));
}

TEST_F(MainDialogTest, CreateAndRemoveCameras)
{
    CProjectItem* second = editor.Create();
    ASSERT_NE(second, nullptr);
    const std::string name = Page("Camera").InstanceNameOf(*second);
    EXPECT_NE(name, "Camera");
    EXPECT_EQ(name.rfind("Camera", 0), 0u);
    EXPECT_EQ(editor.InstanceList().SelectedText(), name);
    EXPECT_NE(editor.ViewSourceList().FindExact(name), -1);

    // Looking through the second camera, then removing it: the source before it is chosen.
    ASSERT_TRUE(editor.SelectCameraSource(name));
    ASSERT_TRUE(editor.SelectActiveInstance(name));
    editor.Remove();
    EXPECT_EQ(Texts(editor.InstanceList()), std::vector<std::string>{"Camera"});
    EXPECT_EQ(editor.ViewSourceList().FindExact(name), -1);
    EXPECT_EQ(editor.ViewSourceList().SelectedText(), "Camera");
    EXPECT_EQ(editor.ViewSource(), Page("Camera").FindInstance("Camera")->ViewSource());
    EXPECT_EQ(&editor.Preview().Renderer().CurrentView(), editor.ViewSource());
}

TEST_F(MainDialogTest, RemovingAnItemLeavesAnotherSourceOfTheSameNameShown)
{
    // A wind renamed to the fountain's name: both are listed under that name in Camera Source.
    ASSERT_TRUE(editor.SelectItemType("Wind"));
    CProjectItem* wind = editor.Create();
    ASSERT_NE(wind, nullptr);
    Page("Wind").RenameInstance(*wind, "Fountain Emitter");
    ASSERT_EQ(Page("Wind").InstanceNameOf(*wind), "Fountain Emitter");
    CViewSpec* fountainView = Page("Fountain Emitter").FindInstance("Fountain Emitter")->ViewSource();
    ASSERT_TRUE(editor.SelectCameraSource("Fountain Emitter"));
    ASSERT_EQ(editor.ViewSource(), fountainView);

    ASSERT_TRUE(editor.SelectActiveInstance("Fountain Emitter"));
    editor.Remove();
    EXPECT_TRUE(Page("Wind").Instances().Empty());
    EXPECT_EQ(Texts(editor.ViewSourceList()), (std::vector<std::string>{"Camera", "Fountain Emitter"}));
    EXPECT_EQ(editor.ViewSource(), fountainView);
    EXPECT_EQ(&editor.Preview().Renderer().CurrentView(), fountainView);
}

TEST_F(MainDialogTest, RemovingTheLastInstanceOfAPageDisablesTheList)
{
    ASSERT_TRUE(editor.SelectItemType("Death Wish"));
    EXPECT_EQ(editor.Preview().DragTarget(), &Page("Death Wish"));
    ASSERT_EQ(Texts(editor.InstanceList()), std::vector<std::string>{"Death Wish"});
    editor.Remove();
    EXPECT_TRUE(editor.InstanceList().ShowsNone());
    EXPECT_FALSE(editor.InstanceList().Enabled());
    EXPECT_FALSE(editor.RemoveEnabled());
    EXPECT_TRUE(Page("Death Wish").Instances().Empty());
    editor.Remove();  // "(none)" removes nothing
    EXPECT_EQ(editor.TypeTable().InstanceCount(), 4u);
}

TEST_F(MainDialogTest, ReopeningKeepsTheProjectAndResetsTheSimulation)
{
    editor.ClickStep();
    editor.ClickStep();
    ASSERT_EQ(editor.Transport().FrameText(), "2");
    ASSERT_TRUE(editor.SelectItemType("Particle Group"));
    EXPECT_EQ(editor.Close(), kIdOk);
    editor.SetUp();
    EXPECT_EQ(editor.TypeTable().InstanceCount(), 5u);
    EXPECT_EQ(editor.Transport().FrameText(), "0");
    EXPECT_EQ(editor.ParticleGroupNames(), std::vector<std::string>{"NBGROUP"});
}

TEST_F(MainDialogTest, RecordingGoesOnForTheGroupsThatCanWrite)
{
    std::string bad = "a/b";
    ASSERT_NE(Page("Particle Group").CreateInstance(bad), nullptr);
    editor.ClickRecord();
    ASSERT_TRUE(editor.Transport().RecordPushed());
    for (int i = 0; i < 3; ++i) editor.ClickStep();
    editor.ClickRecord();
    EXPECT_FALSE(editor.Transport().RecordPushed());

    const std::vector<std::string> shown = prompts.MessageTexts();
    // No file to record over: no question, only the failure.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Unable to create Nimbrel Motion (.NBM) file '"), std::string::npos);
    EXPECT_NE(shown[0].find("a/b"), std::string::npos);
    // Three frames of 1000 particles with position, flags and colour.
    EXPECT_EQ(fs::file_size(folder / "NBGROUP.nbm"), 26u + 3u * (12u + 8u + 12000u + 8u + 1000u + 8u + 4000u));
    EXPECT_FALSE(fs::exists(folder / "a"));
    EXPECT_EQ(editor.OutputFailures(), 1u);
}

TEST_F(MainDialogTest, TheOldMotionFileStaysUntilTheRecordingEnds)
{
    std::ofstream(folder / "NBGROUP.nbm") << "last good bake";
    prompts.AnswerMessage(kIdYes);
    editor.ClickRecord();
    for (int i = 0; i < 2; ++i) editor.ClickStep();
    EXPECT_EQ(ReadAll(folder / "NBGROUP.nbm"), "last good bake");
    editor.ClickRecord();
    EXPECT_EQ(fs::file_size(folder / "NBGROUP.nbm"), 26u + 2u * (12u + 8u + 12000u + 8u + 1000u + 8u + 4000u));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(MainDialogTest, DecliningTheQuestionResumesPlaybackAndRecordsNothing)
{
    std::ofstream(folder / "NBGROUP.nbm") << "last good bake";
    editor.ClickPlay();
    prompts.AnswerMessage(kIdNo);
    editor.ClickRecord();
    EXPECT_FALSE(editor.Transport().RecordPushed());
    EXPECT_TRUE(editor.Transport().Playing());
    EXPECT_EQ(ReadAll(folder / "NBGROUP.nbm"), "last good bake");

    // Pause when nothing plays: a resume starts nothing.
    editor.ClickPause();
    editor.ClickPause();
    editor.SendNotification(NM_RESUME, nullptr);
    EXPECT_FALSE(editor.Transport().Playing());
}

TEST_F(MainDialogTest, OutputFailuresAreReportedAndTheOtherGroupsWritten)
{
    std::string bad = "..";
    ASSERT_NE(Page("Particle Group").CreateInstance(bad), nullptr);
    EXPECT_EQ(editor.CreateObjectsForAllGroups(), kWriteFailed);
    EXPECT_TRUE(fs::exists(folder / "NBGROUP.lwo"));

    const std::string scene = (folder / "missing" / "s.lws").string();
    EXPECT_EQ(editor.CreateScene(scene), kWriteFailed);
    ASSERT_NE(prompts.Last(), nullptr);
    // One message with every failure of the scene.
    EXPECT_EQ(prompts.Last()->text, "Unable to create scene file '" + scene +
                                        "'. No such file or directory.\nUnable to add particle group '..' to the "
                                        "scene: its name is not a valid file name.");

    std::vector<std::string> failures;
    for (const OutputNote& note : editor.Output())
        if (note.failure) failures.push_back(note.text);
    ASSERT_EQ(failures.size(), 3u);  // the object of "..", the scene, ".." left out of the scene
    EXPECT_EQ(failures[0], "Unable to create particle object files for '" + (folder / "..").string() + "'.");
}

TEST_F(MainDialogTest, ARecordedFrameAllocatesNothing)
{
    prompts.AnswerMessage(kIdYes);
    editor.ClickRecord();
    editor.ClickStep();  // the first frame sets everything up
    nimbrel::test::CountAllocations(true);
    const long before = nimbrel::test::AllocationCount();
    for (int i = 0; i < 5; ++i) editor.ClickStep();
    const long allocations = nimbrel::test::AllocationCount() - before;
    nimbrel::test::CountAllocations(false);
    EXPECT_EQ(allocations, 0);
    editor.ClickRecord();
}

TEST_F(MainDialogTest, PreviewRebuildsItsDrawListAndDrawsIntoItsPicture)
{
    DrawList& list = editor.Preview().Renderer().DrawList();
    const CDrawable* grid = &editor.Preview().Grid();
    editor.RefreshPreview();
    ASSERT_NE(list.FindByObject(grid), nullptr);
    EXPECT_EQ(list.FindByObject(grid)->priority, CPreviewControl::kGridPriority);
    const size_t withGrid = list.Count();
    EXPECT_GT(withGrid, 1u);  // the items' drawables too

    CViewOptions& options = editor.ViewingPreferences().Options();
    options.viewGrid = 0;
    options.backgroundBrush = MakeRGB(10, 20, 30);
    ASSERT_TRUE(editor.Preview().Attach(52, 42));
    editor.RefreshPreview();
    EXPECT_EQ(list.FindByObject(grid), nullptr);
    EXPECT_EQ(list.Count(), withGrid - 1);
    const CImage area = editor.Preview().AreaImage();
    ASSERT_EQ(area.Width(), 50);
    ASSERT_EQ(area.Height(), 40);
    EXPECT_EQ(area.GetPixel(0, 0) & 0xFFFFFFu, MakeRGB(10, 20, 30));
}
