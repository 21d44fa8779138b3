// What the editor remembers between runs: its window's place (only sensible corners come back)
// and its last project, offered again and loaded on Yes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "shell/editor_memory.h"
#include "shell/main_dialog.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/scripted_prompts.h"
#include "project/directories.h"
#include "support/temp_folder.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

fs::path NewTempFolder() { return test::NewTempFolder("nimbrel-memory"); }

}  // namespace

TEST(EditorMemory, WindowPlaceComesBackOnlyWhenSensible)
{
    const fs::path folder = NewTempFolder();
    SettingsStore settings(folder);
    EXPECT_FALSE(RememberedWindowPlace(settings));
    RememberWindowPlace(settings, Rect{120, 80, 773, 464});
    SettingsStore again(folder);  // a later run reads the file
    ASSERT_TRUE(RememberedWindowPlace(again));
    EXPECT_EQ(*RememberedWindowPlace(again), (Rect{120, 80, 773, 464}));
    // A place kept before the size was: the corner alone; a senseless size: the corner too.
    for (const char* stored : {"120 80", "120 80 0 384", "120 80 653 -1"}) {
        settings.Set(kWindowPlaceSetting, stored);
        EXPECT_EQ(RememberedWindowPlace(settings), (Rect{120, 80, 120, 80})) << "'" << stored << "'";
    }
    for (const char* stored : {"", "12", "a b", "5 -40", "90000 10", "1 2 3", "1 2 3 4 5", "1 2 x 4"}) {
        settings.Set(kWindowPlaceSetting, stored);
        EXPECT_FALSE(RememberedWindowPlace(settings)) << "'" << stored << "'";
    }
    fs::remove_all(folder);
}

TEST(EditorMemory, TheLastProjectIsOfferedAndLoadedOnYes)
{
    const fs::path folder = NewTempFolder();
    SettingsStore settings(folder / "settings");
    Directories directories(settings);
    ScriptedPrompts prompts;
    CMainDialog editor(directories, &prompts);
    editor.SetUp();
    editor.ProjectOptions().stopFrame = 42;
    const std::string file = (folder / "last.prj").string();
    ASSERT_EQ(editor.SaveProject(file), SaveResult::kSaved);
    editor.ProjectOptions().stopFrame = 0;

    EXPECT_EQ(OfferLastProject(editor, prompts, settings), "") << "nothing remembered: nothing asked";
    EXPECT_TRUE(prompts.Records().empty());
    RememberProject(settings, file);

    prompts.AnswerMessage(kIdNo);
    EXPECT_EQ(OfferLastProject(editor, prompts, settings), "");
    EXPECT_EQ(prompts.Last()->text, "Open the last project, \"last.prj\"?");
    EXPECT_EQ(editor.ProjectOptions().stopFrame, 0);

    prompts.AnswerMessage(kIdYes);
    EXPECT_EQ(OfferLastProject(editor, prompts, settings), fs::path(file).lexically_normal().string());
    EXPECT_EQ(editor.ProjectOptions().stopFrame, 42);

    // A file that has gone is not offered.
    fs::remove(file);
    prompts.ClearRecords();
    EXPECT_EQ(OfferLastProject(editor, prompts, settings), "");
    EXPECT_TRUE(prompts.Records().empty());
    fs::remove_all(folder);
}
