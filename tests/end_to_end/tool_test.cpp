// The nimbrel tool run as a user runs it: bakes of the default project and of a sample project
// checked against the files' layouts, failures to write (exit status 1, the file named),
// refusals (exit status 2, nothing written), dump of every kind of output file, render to a
// PNG of the requested size, and the round trip through "new".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/gfx/png_io.h"
#include "support/bytes.h"

namespace fs = std::filesystem;
using nimbrel::test::ReadAll;
using nimbrel::test::U32At;

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The chunk tags (and form types) of an IFF file's top level inside its FORM.
std::vector<std::string> TopChunks(const std::string& b)
{
    std::vector<std::string> tags;
    for (size_t at = 12; at + 8 <= b.size();) {
        tags.push_back(b.substr(at, 4));
        const uint32_t size = U32At(b, at + 4);
        at += 8 + size + (size & 1);
    }
    return tags;
}

// Checks a motion file of `count` particles: header, outer size, and every frame's channels.
// Returns the number of frames.
size_t CheckMotionFile(const fs::path& path, uint32_t count, const std::vector<std::string>& channels)
{
    const std::string b = ReadAll(path);
    EXPECT_GE(b.size(), 26u) << path;
    if (b.size() < 26) return 0;
    EXPECT_EQ(b.substr(0, 4), "FORM");
    EXPECT_EQ(U32At(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 8), "NBM2HEAD");
    EXPECT_EQ(U32At(b, 16), 6u);
    EXPECT_EQ(U32At(b, 20), count);
    size_t frames = 0;
    for (size_t at = 26; at + 12 <= b.size(); ++frames) {
        EXPECT_EQ(b.substr(at, 4), "FORM");
        EXPECT_EQ(b.substr(at + 8, 4), "FRAM");
        const size_t end = at + 8 + U32At(b, at + 4);
        size_t sub = at + 12;
        for (const std::string& id : channels) {
            EXPECT_EQ(b.substr(sub, 4), id) << "frame " << frames;
            const uint32_t per = id == "POSN" ? 12 : id == "FLAG" ? 1 : 4;
            EXPECT_EQ(U32At(b, sub + 4), per * count) << id;
            sub += 8 + per * count + ((per * count) & 1);
        }
        EXPECT_EQ(sub, end) << "frame " << frames;
        if (sub != end) return frames;
        at = end;
    }
    return frames;
}

std::string SceneBlock(const std::string& group, int first, int last)
{
    std::string out = "LoadObject out/" + group + ".lwo\r\nPlugin DisplacementHandler 1 Nimbrel\r\nMotionDataFile \"out/" +
                      group + ".nbm\"\r\nDeadBehindCamera 1\r\nFirstFrame " + std::to_string(first) + "\r\n";
    if (last > first) out += "LastFrame " + std::to_string(last) + "\r\n";
    return out + "NimbreEnd\r\nEndPlugin\r\n\r\n";
}

const std::string kSceneHead = "LWSC\r\n1\r\n\r\nFirstFrame 0\r\n";
const std::string kSceneTail = "Antialiasing 1\r\nMotionBlur 2\r\n";

class ToolTest : public ::testing::Test {
protected:
    ToolTest()
    {
        static std::atomic<unsigned> counter{0};
        root = fs::temp_directory_path() / ("nimbrel-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(root);
        out = root / "out";
    }
    ~ToolTest() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Runs the tool with the arguments; the settings and the content folder are the test's.
    ToolRun Tool(std::vector<std::string> args, bool session = true)
    {
        if (session) {
            args.insert(args.end(), {"--settings", (root / "settings").string(), "--content", root.string()});
        }
        const fs::path outFile = root / "stdout.txt", errFile = root / "stderr.txt";
        std::vector<char*> argv;
        std::string tool = NIMBREL_TOOL;
        argv.push_back(tool.data());
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ToolRun run;
        const pid_t pid = fork();
        if (pid == 0) {
            const int o = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        run.out = ReadAll(outFile);
        run.err = ReadAll(errFile);
        return run;
    }

    std::string Example(const char* name) const { return std::string(NIMBREL_SOURCE_DIR) + "/examples/" + name; }

    fs::path root;
    fs::path out;
    std::vector<std::pair<std::string, std::string>> env;  // set in the tool's environment
};

}  // namespace

TEST_F(ToolTest, BakesTheDefaultProject)
{
    const ToolRun r = Tool({"bake", "--stop", "90", "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress bar without a terminal

    EXPECT_EQ(fs::file_size(out / "NBGROUP.nbm"), 26u + 90u * (12u + 8u + 12000u + 8u + 1000u + 8u + 4000u));
    EXPECT_EQ(CheckMotionFile(out / "NBGROUP.nbm", 1000, {"POSN", "FLAG", "COLR"}), 90u);

    const std::string object = ReadAll(out / "NBGROUP.lwo");
    ASSERT_GE(object.size(), 12u);
    EXPECT_EQ(object.substr(0, 4), "FORM");
    EXPECT_EQ(U32At(object, 4), object.size() - 8);
    EXPECT_EQ(object.substr(8, 4), "LWOB");
    EXPECT_EQ(TopChunks(object), (std::vector<std::string>{"PNTS", "SRFS", "POLS", "SURF"}));
    EXPECT_EQ(U32At(object, 16), 12000u);  // 1000 points
    EXPECT_FALSE(fs::exists(out / "NBGROUP.nbo"));

    EXPECT_EQ(ReadAll(out / "default.lws"), kSceneHead + SceneBlock("NBGROUP", 0, 90) + kSceneTail);
    for (const char* file : {"NBGROUP.nbm", "NBGROUP.lwo", "default.lws"})
        EXPECT_NE(r.out.find("Created " + (out / file).string() + "\n"), std::string::npos) << file;
    EXPECT_TRUE(fs::exists(root / "settings" / "settings"));
}

TEST_F(ToolTest, BakesAHandWrittenProject)
{
    const ToolRun r = Tool({"bake", Example("sparks_and_mist.prj"), "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Frames 0 to 47 of the project's stop frame 48; Sparks also records sizes.
    EXPECT_EQ(CheckMotionFile(out / "Sparks.nbm", 400, {"POSN", "FLAG", "COLR", "PSIZ"}), 48u);
    EXPECT_EQ(CheckMotionFile(out / "Mist.nbm", 150, {"POSN", "FLAG", "COLR"}), 48u);
    // The surface names the shader plug-in, the default of a group's object settings.
    EXPECT_EQ(fs::file_size(out / "Mist.lwo"),
              8u + 4u + (8u + 1800u) + (8u + 6u) + (8u + 900u) + (8u + 6u + 34u + (6u + 8u) + (6u + 10u)));
    EXPECT_EQ(ReadAll(out / "sparks_and_mist.lws"),
              kSceneHead + SceneBlock("Sparks", 0, 48) + SceneBlock("Mist", 0, 48) + kSceneTail);

    // The command line overrides the project's frames.
    const ToolRun again = Tool({"bake", Example("sparks_and_mist.prj"), "--out", out.string(), "--start", "10", "--stop",
                            "15", "--no-objects", "--no-scene", "--quiet"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(CheckMotionFile(out / "Mist.nbm", 150, {"POSN", "FLAG", "COLR"}), 5u);
}

TEST_F(ToolTest, FilesThatCannotBeWrittenAreNamedAndTheOthersWritten)
{
    // An output folder whose parent is a regular file: nothing of the group can be written.
    std::ofstream(root / "file") << "x";
    const fs::path blocked = root / "file" / "sub";
    ToolRun r = Tool({"bake", "--stop", "3", "--out", blocked.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find((blocked / "NBGROUP.nbm").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find((blocked / "NBGROUP").string() + ".lwo"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find((blocked / "default.lws").string()), std::string::npos) << r.err;

    // A scene on a full disk: the motion and object files are still written.
    r = Tool({"bake", "--stop", "3", "--out", out.string(), "--scene", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unable to create scene file '/dev/full'."), std::string::npos) << r.err;
    EXPECT_EQ(CheckMotionFile(out / "NBGROUP.nbm", 1000, {"POSN", "FLAG", "COLR"}), 3u);
    EXPECT_TRUE(fs::exists(out / "NBGROUP.lwo"));

    // One group's motion file on a full disk: the other group records every frame.
    const fs::path sparks = out / "Sparks.nbm";
    fs::create_symlink("/dev/full", sparks);
    r = Tool({"bake", Example("sparks_and_mist.prj"), "--out", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unable to create Nimbrel Motion (.NBM) file '" + sparks.string() + "'."), std::string::npos)
        << r.err;
    EXPECT_EQ(CheckMotionFile(out / "Mist.nbm", 150, {"POSN", "FLAG", "COLR"}), 48u);
    EXPECT_TRUE(fs::exists(out / "Sparks.lwo"));
    EXPECT_TRUE(fs::exists(out / "sparks_and_mist.lws"));
}

TEST_F(ToolTest, RefusalsWriteNothing)
{
    std::ofstream(root / "notes.prj") << "just some text\n";
    fs::create_directories(root / "folder.prj");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"bake", (root / "missing.prj").string(), "--stop", "5"}, "does not exist"},
        {{"bake", (root / "folder.prj").string(), "--stop", "5"}, "is a folder"},
        {{"bake", (root / "notes.prj").string(), "--stop", "5"}, "is not a project file"},
        {{"bake"}, "--stop"},
        {{"bake", "--start", "5", "--stop", "5"}, "--stop"},
        {{"bake", "--stop", "ten"}, "'ten'"},
        {{"bake", "--stop", "5", "--oversampling", "0"}, "--oversampling"},
        {{"bake", "--stop", "5", "--fps", "-24"}, "--fps"},
        {{"bake", "--stop", "5", "--colour"}, "unknown option '--colour'"},
        {{"render", "--frame", "3", "-o"}, "needs a value"},
        {{"render", "-o", (out / "p.png").string()}, "--frame"},
        {{"render", "--frame", "3"}, "-o FILE.png"},
        {{"render", "--frame", "3", "--size", "0x10", "-o", (out / "p.png").string()}, "--size"},
        {{"render", "--frame", "3", "--view", "Nowhere", "-o", (out / "p.png").string()}, "no camera source named"},
        {{"render", "--frame", "30", "--stop", "20", "-o", (out / "p.png").string()}, "beyond the stop frame"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (args[0] == "bake") args.insert(args.end(), {"--out", out.string()});
        const ToolRun r = Tool(args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << r.err;
        EXPECT_FALSE(fs::exists(out)) << shown;
    }
}

TEST_F(ToolTest, DumpListsEveryKindOfOutputFile)
{
    // A group too large for one object gives a second object with its mapping file.
    std::ofstream(root / "big.prj") << "NIMBREL 1\nProjectOptions\n{\n\tStopFrame 2\n}\nDataBook\n{\n"
                                       "\tAddInstance \"Particle Group\" 1 \"Big\"\n\t{\n\t\tNumParticles 65536\n\t}\n}\n";
    ToolRun r = Tool({"bake", (root / "big.prj").string(), "--out", out.string(), "--no-scene"});
    ASSERT_EQ(r.status, 0) << r.err;

    r = Tool({"dump", (out / "Big.nbm").string(), "--particles", "2"}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("motion file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("HEAD 6: 65536 particles"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame 1: POSN 786432 FLAG 65536 COLR 262144"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("particle 1:"), std::string::npos);
    EXPECT_EQ(r.out.find("particle 2:"), std::string::npos);
    EXPECT_NE(r.out.find("frames: 2\n"), std::string::npos) << r.out;

    r = Tool({"dump", (out / "Big.lwo").string(), (out / "Big_2.lwo").string()}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("PNTS 786420: 65535 points"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("POLS 6: 1 polygons, 1 of one point"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("surface \"Big\""), std::string::npos) << r.out;

    r = Tool({"dump", (out / "Big_2.nbo").string()}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("V2PT 4: 1 points -> particles 65535 to 65535"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("P2PT 4: 1 polygons -> particles 65535 to 65535"), std::string::npos) << r.out;

    // A cut-off motion file and a file that is no IFF file are damaged input.
    const std::string motion = ReadAll(out / "Big.nbm");
    std::ofstream(root / "cut.nbm", std::ios::binary) << motion.substr(0, 5000);
    std::ofstream(root / "text.nbm") << "hello";
    for (const char* bad : {"cut.nbm", "text.nbm", "none.nbm"}) {
        r = Tool({"dump", (root / bad).string()}, false);
        EXPECT_EQ(r.status, 2) << bad;
    }
}

TEST_F(ToolTest, RenderWritesAPictureOfTheRequestedSize)
{
    const fs::path png = root / "p.png";
    ToolRun r = Tool({"render", "--frame", "20", "--size", "320x200", "-o", png.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    nimbrel::CImage image;
    ASSERT_TRUE(nimbrel::ReadPng(png.string(), image));
    EXPECT_EQ(image.Width(), 320);
    EXPECT_EQ(image.Height(), 200);
    bool drawn = false;  // the grid and particles over the background
    for (nimbrel::Colour c : image.Pixels()) drawn = drawn || c != image.Pixels().front();
    EXPECT_TRUE(drawn);

    // Through a camera of a project, and into a folder that does not exist.
    r = Tool({"render", Example("wind_tunnel.prj"), "--frame", "10", "--view", "Side", "-o", png.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    r = Tool({"render", "--frame", "1", "-o", (root / "missing" / "p.png").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find((root / "missing" / "p.png").string()), std::string::npos) << r.err;
}

TEST_F(ToolTest, NewWritesTheDefaultProjectThatBakes)
{
    const fs::path project = root / "mine.prj";
    ToolRun r = Tool({"new", project.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(project).rfind("NIMBREL 1\r\n", 0), 0u);
    r = Tool({"bake", project.string(), "--stop", "2", "--out", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(CheckMotionFile(out / "NBGROUP.nbm", 1000, {"POSN", "FLAG", "COLR"}), 2u);
    EXPECT_TRUE(fs::exists(out / "mine.lws"));

    r = Tool({"new", (root / "missing" / "p.prj").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing/p.prj"), std::string::npos) << r.err;
}

TEST_F(ToolTest, ProjectFaultsAreToldByFileAndLine)
{
    const std::string head = "NIMBREL 1\nProjectOptions\n{\n\tStopFrame 2\n}\nDataBook\n{\n"  // lines 1-7
                             "\tAddInstance \"Particle Group\" 1 \"G\"\n\t{\n\t\tNumParticles 10\n\t}\n"  // 8-11
                             "\tAddInstance \"Fountain Emitter\" 2 \"FE1\"\n\t{\n";                    // 12-13
    // Damaged blocks: refused, nothing written.
    const struct {
        const char* file;
        std::string text;
        std::string message;
    } damaged[] = {
        {"cut.prj", head + "\t\tBirthRate 5\n", ":14: the file ends inside Fountain Emitter \"FE1\" (opened at line 13), "
                                                  "inside DataBook (opened at line 7)"},
        {"extra.prj", head + "\t}\n}\n}\n", ":16: \"}\" closes no block"},
    };
    for (const auto& d : damaged) {
        const fs::path project = root / d.file;
        std::ofstream(project) << d.text;
        const ToolRun r = Tool({"bake", project.string(), "--out", out.string()});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("nimbrel: error: " + project.string() + d.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }

    // Lines the load cannot use: one warning each, and the bake goes on.
    const fs::path project = root / "typos.prj";
    std::ofstream(project) << head << "\t\tBirtRate 5\n\t\tBirthRate 100\n\t}\n"  // 14-16
                           << "\tAddInstance \"Gravityy\" 3 \"G\"\n\t{\n\t}\n"     // 17-19
                           << "\tConnections\n\t{\n\t\tStandard 1 2\n\t\tStandard 2 1\n\t}\n}\n";
    const ToolRun r = Tool({"bake", project.string(), "--out", out.string(), "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, project.string() + ":14: unknown key \"BirtRate\" in Fountain Emitter \"FE1\" ignored\n" +
                         project.string() + ":17: unknown item type \"Gravityy\" skipped\n");
    EXPECT_EQ(CheckMotionFile(out / "G.nbm", 10, {"POSN", "FLAG", "COLR"}), 2u);
}

TEST_F(ToolTest, WithoutSettingsTheUsersFoldersAreNeitherReadNorWritten)
{
    // The user's settings remember an output folder elsewhere; the bake follows --content alone.
    const fs::path config = root / "config", home = root / "home";
    const fs::path settings = config / "Orrimax" / "Nimbrel" / "settings";
    fs::create_directories(settings.parent_path());
    fs::create_directories(home);
    const std::string remembered = "# Orrimax Nimbrel settings\nEffectsDirectory=" + (root / "elsewhere").string() +
                                   "/\nProjectsDirectory=/p/old.prj\n";
    std::ofstream(settings) << remembered;
    env = {{"XDG_CONFIG_HOME", config.string()}, {"HOME", home.string()}};

    const fs::path project = root / "p.prj";
    ToolRun r = Tool({"new", project.string(), "--content", root.string()}, false);
    ASSERT_EQ(r.status, 0) << r.err;
    r = Tool({"bake", project.string(), "--stop", "2", "--content", root.string()}, false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(root / "OBJECTS" / "NBGROUP.nbm"));
    EXPECT_FALSE(fs::exists(root / "elsewhere"));
    r = Tool({"render", project.string(), "--frame", "1", "-o", (root / "p.png").string(), "--content", root.string()},
             false);
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(ReadAll(settings), remembered);
    EXPECT_TRUE(fs::is_empty(home));
    // With --settings the folder given is used.
    r = Tool({"bake", project.string(), "--stop", "2", "--content", root.string(), "--settings", (root / "mine").string()},
             false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(root / "mine" / "settings"));
    EXPECT_EQ(ReadAll(settings), remembered);
}

TEST_F(ToolTest, HelpAndVersion)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* text;  // in standard output
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: nimbrel COMMAND"},
        {{"--version"}, 0, "nimbrel " NIMBREL_VERSION "\n"},
        {{"bake", "--help"}, 0, "usage: nimbrel bake"},
        {{"render", "--help"}, 0, "usage: nimbrel render"},
        {{"new", "--help"}, 0, "usage: nimbrel new"},
        {{"dump", "--help"}, 0, "usage: nimbrel dump"},
        {{}, 2, ""},
        {{"bakery"}, 2, ""},
    };
    for (const Case& c : cases) {
        const ToolRun r = Tool(c.args, false);
        EXPECT_EQ(r.status, c.status) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
    }
}
