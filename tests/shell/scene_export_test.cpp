// Scene files: the exact lines for no group, one group with and without a stop frame, two
// groups in creation order; paths relative to the content directory; refused group names;
// failures to write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "files/object_writer.h"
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
        std::vector<SceneGroup> groups;
        SceneSettings settings;
        std::string expected;
    };
    const Case cases[] = {
        {"no groups", {}, {"C:\\Content\\Objects", "C:\\Content", 0, 0}, kHead + kTail},
        {"output inside content, no trailing separator, no stop", {{"NBGROUP", 1000}},
         {"C:\\Content\\Objects", "C:\\Content", 0, 0},
         kHead + GroupBlock("Objects\\NBGROUP.lwo", "Objects\\NBGROUP.nbm", 0, -1) + kTail},
        {"start 10 stop 100", {{"NBGROUP", 1000}}, {"C:\\Content\\Objects\\", "C:\\Content\\", 10, 100},
         kHead + GroupBlock("Objects\\NBGROUP.lwo", "Objects\\NBGROUP.nbm", 10, 100) + kTail},
        {"stop not above start: no LastFrame", {{"G", 1}}, {"/data/out", "/data", 10, 10},
         kHead + GroupBlock("out/G.lwo", "out/G.nbm", 10, -1) + kTail},
        {"negative start, no stop: no LastFrame", {{"G", 1}}, {"/data/out", "/data", -5, 0},
         kHead + GroupBlock("out/G.lwo", "out/G.nbm", -5, -1) + kTail},
        {"output outside content stays whole", {{"G", 1}}, {"/elsewhere/out/", "/data", 0, 5},
         kHead + GroupBlock("/elsewhere/out/G.lwo", "/elsewhere/out/G.nbm", 0, 5) + kTail},
        {"a group of one full object keeps the one block", {{"G", 65535}}, {"/c/o", "/c", 0, 3},
         kHead + GroupBlock("o/G.lwo", "o/G.nbm", 0, 3) + kTail},
        {"split groups load every object, each with the group's motion", {{"A", 65536}, {"B", 140000}},
         {"/c/o", "/c", 0, 3},
         kHead + GroupBlock("o/A.lwo", "o/A.nbm", 0, 3) + GroupBlock("o/A_2.lwo", "o/A.nbm", 0, 3) +
             GroupBlock("o/B_1.lwo", "o/B.nbm", 0, 3) + GroupBlock("o/B_2.lwo", "o/B.nbm", 0, 3) +
             GroupBlock("o/B_3.lwo", "o/B.nbm", 0, 3) + kTail},
        {"a group without particles has no object to load", {{"Z", 0}, {"G", 1}}, {"/c/o", "/c", 0, 3},
         kHead + GroupBlock("o/G.lwo", "o/G.nbm", 0, 3) + kTail},
        {"two groups in order", {{"Second", 5}, {"First", 5}}, {"/c/o", "/c", 0, 3},
         kHead + GroupBlock("o/Second.lwo", "o/Second.nbm", 0, 3) + GroupBlock("o/First.lwo", "o/First.nbm", 0, 3) +
             kTail},
    };
    for (const Case& c : cases) EXPECT_EQ(SceneFileText(c.groups, c.settings), c.expected) << c.what;
}

TEST(SceneExport, EveryObjectOfASplitGroupIsLoaded)
{
    // The objects the writer makes and the objects the scene loads are the same files in the
    // same order, and together they hold every particle.
    const fs::path dir = fs::temp_directory_path() / ("nimbrel_split_" + std::to_string(getpid()));
    for (const uint32_t n : {65535u, 65536u, 70000u, 131070u, 140000u}) {
        SCOPED_TRACE(n);
        fs::remove_all(dir);
        fs::create_directories(dir);
        ReportList report;
        ASSERT_EQ(WriteParticleObjects(n, (dir / "G").string(), "G", std::nullopt, report), 0);
        std::vector<std::string> written;
        for (const ReportLine& line : report)
            if (line.kind == ReportKind::kCreated && line.file.ends_with(".lwo"))
                written.push_back(fs::path(line.file).filename().string());

        const SceneSettings settings{dir.string(), dir.string(), 0, 10};
        const std::string scene = SceneFileText({{"G", n}}, settings);
        std::vector<std::string> loaded;
        uint64_t points = 0;
        for (size_t at = scene.find("LoadObject "); at != std::string::npos; at = scene.find("LoadObject ", at + 1)) {
            const size_t end = scene.find("\r\n", at);
            const std::string file = scene.substr(at + 11, end - at - 11);
            loaded.push_back(file);
            const std::string object = ReadAll(dir / file);
            ASSERT_GE(object.size(), 20u) << file;
            EXPECT_EQ(object.substr(12, 4), "PNTS");
            points += nimbrel::test::U32At(object, 16) / 12;
            // Each object is followed by its own plug-in block with the group's motion file.
            EXPECT_EQ(scene.compare(end + 2, 37, "Plugin DisplacementHandler 1 Nimbrel\r"), 0) << file;
            EXPECT_EQ(scene.find("MotionDataFile \"G.nbm\"", end), scene.find("MotionDataFile", end));
        }
        EXPECT_EQ(loaded, written);
        EXPECT_EQ(points, n);
    }
    fs::remove_all(dir);
}

TEST(SceneExport, GroupNamesThatAreNoFileNamesAreLeftOutAndReported)
{
    const fs::path dir = fs::temp_directory_path() / ("nimbrel_scene_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "s.lws").string();
    ReportList report;
    const SceneSettings settings{"/c/o", "/c", 0, 0};
    EXPECT_EQ(WriteSceneFile(path, {{"A", 1}, {"../x", 1}, {"..", 1}, {"B", 1}}, settings, report), kWriteFailed);
    EXPECT_EQ(ReadAll(path), kHead + GroupBlock("o/A.lwo", "o/A.nbm", 0, -1) + GroupBlock("o/B.lwo", "o/B.nbm", 0, -1) + kTail);
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0].text, "Created " + path);
    EXPECT_EQ(report[1].text, "Unable to add particle group '../x' to the scene: its name is not a valid file name.");
    EXPECT_EQ(report[1].kind, ReportKind::kRefused);
    EXPECT_EQ(report[1].reason, "group \"../x\" is not a plain file name: nothing written for it");
    fs::remove_all(dir);
}

TEST(SceneExport, FilesThatCannotBeWrittenAreReported)
{
    // A folder that does not exist, and a device on which every write fails: each is named
    // with the system's reason.
    const std::pair<const char*, const char*> cases[] = {
        {"/nonexistent-nimbrel-folder/s.lws", "No such file or directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const auto& [file, reason] : cases) {
        const std::string path = file;
        ReportList report;
        EXPECT_EQ(WriteSceneFile(path, {{"G", 1}}, SceneSettings{}, report), kWriteFailed) << path;
        ASSERT_EQ(report.size(), 1u);
        EXPECT_EQ(report[0].text, "Unable to create scene file '" + path + "'. " + reason + ".");
        EXPECT_EQ(report[0].kind, ReportKind::kFailed);
        EXPECT_EQ(report[0].file, path);
        EXPECT_EQ(report[0].reason, reason);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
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
