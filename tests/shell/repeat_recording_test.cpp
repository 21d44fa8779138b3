// Recordings repeat: every recording of a project from its start frame, made in the window
// after any earlier playing, has the bytes of the command-line bake of the saved project, at
// any thread count.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controls/toggle_button.h"
#include "main_window_fixture.h"
#include "support/bytes.h"
#include "support/child_process.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

using RepeatRecordingTest = test::MainWindowFixture;

#ifdef NIMBREL_TOOL
TEST_F(RepeatRecordingTest, EveryRecordingFromTheStartIsTheBake)
{
    ASSERT_EQ(editor.LoadProject(NIMBREL_SOURCE_DIR "/examples/sparks_and_mist.prj"), LoadResult::kLoaded);
    editor.Transport().SetStopFrame(24);
    const fs::path out = folder / "out";
    editor.ProjectOptions().outputDirectory = out.string() + "/";
    fs::create_directories(out);
    ASSERT_EQ(editor.SaveProject((folder / "saved.prj").string()), SaveResult::kSaved);

    // Playing before recording runs the random source on; Reset must bring it back.
    driver.Click(CMainDialog::kIdPlay);
    driver.AdvanceClock(10 * 33);
    driver.Click(CMainDialog::kIdPause);

    const auto record = [&](unsigned threads) {
        editor.World().SetThreadCount(threads);
        driver.Click(CMainDialog::kIdReset);
        // Asked only over existing files: not the first time.
        if (fs::exists(out / "Sparks.nbm")) driver.Then([&] { driver.Click(kIdYes); });
        driver.Click(CMainDialog::kIdRecord);
        EXPECT_TRUE(window.Item<CToggleButton>(CMainDialog::kIdRecord)->IsPushed());
        driver.Click(CMainDialog::kIdPlay);
        driver.AdvanceClock(30 * 33);  // past the stop frame: playing stops there
        driver.Click(CMainDialog::kIdRecord);
        return std::pair{test::ReadAll(out / "Sparks.nbm"), test::ReadAll(out / "Mist.nbm")};
    };
    const auto first = record(1);
    const auto second = record(3);
    ASSERT_FALSE(first.first.empty());
    ASSERT_FALSE(first.second.empty());
    EXPECT_TRUE(first == second);
    EXPECT_EQ(driver.PendingSteps(), 0u);

    for (const char* threads : {"1", "4"}) {
        const fs::path baked = folder / (std::string("bake") + threads);
        const test::ChildRun run = test::RunChild({NIMBREL_TOOL, "bake", (folder / "saved.prj").string(), "--out",
                                                   baked.string(), "--threads", threads, "--quiet", "--no-scene"},
                                                  {});
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(test::ReadAll(baked / "Sparks.nbm") == first.first) << threads << " threads";
        EXPECT_TRUE(test::ReadAll(baked / "Mist.nbm") == first.second) << threads << " threads";
    }
}
#endif

}  // namespace
