// Scene files: the exact lines for no group, one group with and without a stop frame, two
// groups in creation order; paths relative to the content directory; refused group names;
// failures to write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/scripted_prompts.h"
#include "project/scene_export.h"
#include "support/bytes.h"

using namespace nimbrel;
namespace fs = std::filesystem;
using nimbrel::test::ReadAll;

namespace {

std::string Lines(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* l : lines) out += std::string(l) + "\r\n";
    return out;
}

std::string GroupBlock(const std::string& object, const std::string& motion, int first, int last)
{
    std::string out = "LoadObject " + object + "\r\nPlugin DisplacementHandler 1 Nimbrel\r\nMotionDataFile \"" + motion +
                      "\"\r\nDeadBehindCamera 1\r\nFirstFrame " + std::to_string(first) + "\r\n";
    if (last >= 0) out += "LastFrame " + std::to_string(last) + "\r\n";
    return out + "NimbreEnd\r\nEndPlugin\r\n\r\n";
}

const std::string kHead = Lines({"LWSC", "1", "", "FirstFrame 0"});
const std::string kTail = Lines({"Antialiasing 1", "MotionBlur 2"});

}  // namespace

TEST(SceneExport, ExactLines)
{
    struct Case {
        const char* what;
        std::vector<std::string> groups;
        SceneSettings settings;
        std::string expected;
    };
    const Case cases[] = {
        {"no groups", {}, {"C:\\Content\\Objects", "C:\\Content", 0, 0}, kHead + kTail},
        {"output inside content, no trailing separator, no stop", {"NBGROUP"},
         {"C:\\Content\\Objects", "C:\\Content", 0, 0},
         kHead + GroupBlock("Objects\\NBGROUP.lwo", "Objects\\NBGROUP.nbm", 0, -1) + kTail},
        {"start 10 stop 100", {"NBGROUP"}, {"C:\\Content\\Objects\\", "C:\\Content\\", 10, 100},
         kHead + GroupBlock("Objects\\NBGROUP.lwo", "Objects\\NBGROUP.nbm", 10, 100) + kTail},
        {"stop not above start: no LastFrame", {"G"}, {"/data/out", "/data", 10, 10},
         kHead + GroupBlock("out/G.lwo", "out/G.nbm", 10, -1) + kTail},
        {"negative start, no stop: no LastFrame", {"G"}, {"/data/out", "/data", -5, 0},
         kHead + GroupBlock("out/G.lwo", "out/G.nbm", -5, -1) + kTail},
        {"output outside content stays whole", {"G"}, {"/elsewhere/out/", "/data", 0, 5},
         kHead + GroupBlock("/elsewhere/out/G.lwo", "/elsewhere/out/G.nbm", 0, 5) + kTail},
        {"two groups in order", {"Second", "First"}, {"/c/o", "/c", 0, 3},
         kHead + GroupBlock("o/Second.lwo", "o/Second.nbm", 0, 3) + GroupBlock("o/First.lwo", "o/First.nbm", 0, 3) +
             kTail},
    };
    for (const Case& c : cases) EXPECT_EQ(SceneFileText(c.groups, c.settings), c.expected) << c.what;
}

TEST(SceneExport, GroupNamesThatAreNoFileNamesAreLeftOutAndReported)
{
    const fs::path dir = fs::temp_directory_path() / ("nimbrel_scene_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "s.lws").string();
    ReportList report;
    const SceneSettings settings{"/c/o", "/c", 0, 0};
    EXPECT_EQ(WriteSceneFile(path, {"A", "../x", "..", "B"}, settings, report), kWriteFailed);
    EXPECT_EQ(ReadAll(path), kHead + GroupBlock("o/A.lwo", "o/A.nbm", 0, -1) + GroupBlock("o/B.lwo", "o/B.nbm", 0, -1) + kTail);
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0].text, "Created " + path);
    EXPECT_EQ(report[1].text, "Unable to add particle group '../x' to the scene: its name is not a valid file name.");
    fs::remove_all(dir);
}

TEST(SceneExport, FilesThatCannotBeWrittenAreReported)
{
    // A folder that does not exist, and a device on which every write fails.
    for (const char* file : {"/nonexistent-nimbrel-folder/s.lws", "/dev/full"}) {
        const std::string path = file;
        ReportList report;
        EXPECT_EQ(WriteSceneFile(path, {"G"}, SceneSettings{}, report), kWriteFailed) << path;
        ASSERT_EQ(report.size(), 1u);
        EXPECT_EQ(report[0].text, "Unable to create scene file '" + path + "'.");
    }
}

TEST(SceneExport, AsksForTheSceneFromTheRememberedOne)
{
    struct Case {
        const char* remembered;
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"C:\\LW\\Scenes\\last.lws", "C:\\LW\\Scenes\\", "last.lws"},
        {"/lw/scenes/", "/lw/scenes/", ""},
        {"C:last.lws", "C:", "last.lws"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        prompts.ChooseFiles({"/chosen/s.lws"});
        std::string path;
        ASSERT_TRUE(AskSceneFile(prompts, c.remembered, path)) << c.remembered;
        EXPECT_EQ(path, "/chosen/s.lws");
        ASSERT_EQ(prompts.Records().size(), 1u);
        const FileDialogRequest& r = prompts.Records()[0].file;
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.filter, "Scenes (*.lws)|*.lws|All Files (*.*)|*.*||");
        EXPECT_EQ(r.defaultExtension, ".lws");
        EXPECT_EQ(r.flags, kFileOverwritePrompt | kFilePathMustExist | kFileHideReadOnly);
        EXPECT_EQ(r.initialFolder, c.folder) << c.remembered;
        EXPECT_EQ(r.fileName, c.file) << c.remembered;
    }

    ScriptedPrompts prompts;
    prompts.CancelFileDialog();
    std::string path = "unchanged";
    EXPECT_FALSE(AskSceneFile(prompts, "/lw/last.lws", path));
    EXPECT_EQ(path, "unchanged");
}
