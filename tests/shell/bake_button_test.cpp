// "Bake..." in the window: the files it writes are the command-line bake's, byte for byte; the
// progress window keeps taking input while the frames are made, and Cancel leaves the output
// folder as it was; a bake refused before the work says why and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "editor/messages_dialog.h"
#include "files/output_plan.h"
#include "main_window_fixture.h"
#include "platform/ui/list_box.h"
#include "shell/bake_window.h"
#include "support/bytes.h"
#include "support/child_process.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

// Every file of a folder with its bytes (the lock file and temporaries included).
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        files[entry.path().filename().string()] = entry.is_regular_file() ? test::ReadAll(entry.path()) : "(not a file)";
    return files;
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class BakeButtonTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(editor.LoadProject(NIMBREL_SOURCE_DIR "/examples/sparks_and_mist.prj"), LoadResult::kLoaded);
        editor.Transport().SetStopFrame(40);
        editor.ProjectOptions().outputDirectory = out.string() + "/";
        editor.Dirs().SetContentDirectory(folder.string());
        // A frame a tick: the test sees the window between frames.
        window.SetBakeSlice(0);
        window.SyncFromModel();
    }

    // Clicks "Bake..." and plays the user: `whileBaking` runs at each idle turn of the
    // progress window (it returns false to stop stepping the clock); the Messages dialog's
    // lines are kept and it is closed.
    void Bake(const std::function<bool(CBakeProgressWindow&)>& whileBaking = {})
    {
        messages.clear();
        turns = 0;
        std::function<void()> turn = [&] {
            CDialog* modal = ctx.ActiveModal();
            if (auto* progress = dynamic_cast<CBakeProgressWindow*>(modal)) {
                ++turns;
                if (!whileBaking || whileBaking(*progress)) driver.AdvanceClock(1);
                driver.Then(turn);
            } else if (auto* shown = dynamic_cast<CMessagesDialog*>(modal)) {
                messages = shown->Lines();
                driver.Click(kIdOk);
            } else if (modal) {
                driver.Then(turn);
                driver.Click(answer);  // the overwrite question
            }
        };
        driver.Then(turn);
        driver.Click(CMainWindow::kIdBake);
        while (driver.PendingSteps() > 0) driver.Pump();
    }

    fs::path out = folder / "out";
    std::vector<std::string> messages;
    int turns = 0;
    int answer = kIdYes;
};

#ifdef NIMBREL_TOOL
TEST_F(BakeButtonTest, WritesTheFilesOfTheCommandLineBake)
{
    ASSERT_EQ(editor.SaveProject((folder / "saved.prj").string()), SaveResult::kSaved);
    // Played first: the bake starts from the start frame all the same.
    driver.Click(CMainDialog::kIdPlay);
    driver.AdvanceClock(5 * 33);
    driver.Click(CMainDialog::kIdPause);

    Bake();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Recorded frames 0 to 39 (40 frames) of 2 particle groups");
    // The progress window went through several slices, each a turn of its loop.
    EXPECT_GT(turns, 0);
    const auto baked = Contents(out);
    for (const char* file : {"Sparks.nbm", "Sparks.lwo", "Mist.nbm", "Mist.lwo", "default.lws"})
        EXPECT_EQ(baked.count(file), 1u) << file;
    EXPECT_EQ(baked.count(CFolderLock::kFileName), 0u);

    // Again over the files of the first bake (the question answered Yes): the same bytes.
    Bake();
    EXPECT_TRUE(Contents(out) == baked);

    // The tool bakes the saved project into the same folder (the scene names it), after the
    // button's files are put aside.
    const fs::path byButton = folder / "by_button";
    fs::rename(out, byButton);
    const test::ChildRun run = test::RunChild({NIMBREL_TOOL, "bake", (folder / "saved.prj").string(), "--out",
                                               out.string(), "--scene", (out / "default.lws").string(), "--content",
                                               editor.Dirs().ContentDirectory(), "--quiet", "--threads", "3"},
                                              {});
    ASSERT_EQ(run.status, 0) << run.out;
    const auto byTool = Contents(out);
    EXPECT_EQ(byTool.size(), baked.size());
    for (const auto& [name, bytes] : baked) {
        ASSERT_EQ(byTool.count(name), 1u) << name;
        EXPECT_TRUE(byTool.at(name) == bytes) << name;
    }
}
#endif

TEST_F(BakeButtonTest, CancelKeepsEveryFileTheFolderHad)
{
    fs::create_directories(out);
    const std::map<std::string, std::string> before = {
        {"Sparks.nbm", "an earlier motion file"}, {"Mist.lwo", "an earlier object"}, {"notes.txt", "the user's"}};
    for (const auto& [name, bytes] : before) WriteAll(out / name, bytes);

    // Cancel clicked while frames are being made: the window still takes it.
    int32_t cancelledAt = 0;
    Bake([&](CBakeProgressWindow& progress) {
        if (progress.Done() < 0.25) return true;
        cancelledAt = editor.Transport().CurrentFrame();
        driver.Click(kIdCancel);
        return false;
    });
    EXPECT_GT(cancelledAt, 0);
    EXPECT_LT(cancelledAt, 40);
    EXPECT_TRUE(Contents(out) == before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cancelled at frame " + std::to_string(cancelledAt) + " of 40"), std::string::npos)
        << messages[0];
    EXPECT_FALSE(editor.Transport().RecordPushed());
    EXPECT_FALSE(editor.Transport().Playing());

    // Escape cancels as well, at the very first turn.
    Bake([&](CBakeProgressWindow&) {
        driver.PressEscape();
        return false;
    });
    EXPECT_TRUE(Contents(out) == before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cancelled"), std::string::npos);
}

TEST_F(BakeButtonTest, ARecordingUnderWayEndsBeforeTheBakeAndOutlivesItsCancel)
{
    driver.Click(CMainDialog::kIdRecord);
    driver.Click(CMainDialog::kIdPlay);
    driver.AdvanceClock(5 * 33);
    ASSERT_TRUE(editor.Transport().RecordPushed());
    Bake([&](CBakeProgressWindow&) {
        driver.Click(kIdCancel);
        return false;
    });
    EXPECT_FALSE(editor.Transport().RecordPushed());
    const auto files = Contents(out);
    ASSERT_EQ(files.count("Sparks.nbm"), 1u);
    ASSERT_EQ(files.count("Mist.nbm"), 1u);
    EXPECT_GT(files.at("Sparks.nbm").size(), 100u);
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(BakeButtonTest, NoToTheOverwriteQuestionBakesNothing)
{
    fs::create_directories(out);
    WriteAll(out / "Mist.nbm", "an earlier motion file");
    answer = kIdNo;
    Bake([&](CBakeProgressWindow&) {
        ADD_FAILURE() << "the bake ran";
        return true;
    });
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Contents(out) == (std::map<std::string, std::string>{{"Mist.nbm", "an earlier motion file"}}));
    EXPECT_FALSE(editor.Transport().RecordPushed());
}

TEST_F(BakeButtonTest, RefusedBeforeTheWorkWritesNothing)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* said;
    };
    CFolderLock other;
    const Case cases[] = {
        {"no stop frame", [&] { editor.Transport().SetStopFrame(0); }, "is not above the start frame"},
        {"another bake holds the folder",
         [&] {
             fs::create_directories(out);
             std::string reason;
             long holder = 0;
             ASSERT_EQ(other.Lock(out.string(), reason, holder), CFolderLock::Result::kLocked) << reason;
         },
         "is writing into"},
        {"output folder is a file",
         [&] {
             fs::remove_all(out);
             WriteAll(out, "a file");
         },
         "cannot write in the output folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const auto before = fs::is_directory(out) ? Contents(out) : std::map<std::string, std::string>{};
        Bake([&](CBakeProgressWindow&) {
            ADD_FAILURE() << "the bake ran";
            return true;
        });
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages[0].find(c.said), std::string::npos) << messages[0];
        if (fs::is_directory(out)) {
            EXPECT_TRUE(Contents(out) == before);
        }
        editor.Transport().SetStopFrame(40);
        other.Unlock();
    }
}

}  // namespace
