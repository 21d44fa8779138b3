// The nimbrel tool run as a user runs it: bakes of the default project and of a sample project
// checked against the files' layouts, failures to write (exit status 1, the file named),
// refusals (exit status 2, nothing written), dump of every kind of output file, render to a
// PNG of the requested size, and the round trip through "new".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/gfx/png_io.h"
#include "support/bytes.h"
#include "support/small_file_system.h"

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

std::string SceneBlock(const std::string& object, int first, int last, const std::string& motion = "")
{
    std::string out = "LoadObject out/" + object + ".lwo\r\nPlugin DisplacementHandler 1 Nimbrel\r\nMotionDataFile \"out/" +
                      (motion.empty() ? object : motion) + ".nbm\"\r\nDeadBehindCamera 1\r\nFirstFrame " +
                      std::to_string(first) + "\r\n";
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

    // How a run is started: the current folder and where standard output goes.
    struct Start {
        fs::path folder;  // empty: the test program's
        fs::path output;  // empty: a file the run reads back
    };

    // Starts the tool with the arguments; the settings and the content folder are the test's.
    pid_t Launch(std::vector<std::string> args, bool session = true, const Start& start = {})
    {
        if (session) {
            args.insert(args.end(), {"--settings", (root / "settings").string(), "--content", root.string()});
        }
        const fs::path outFile = start.output.empty() ? root / "stdout.txt" : start.output;
        const fs::path errFile = root / "stderr.txt";
        std::vector<char*> argv;
        std::string tool = NIMBREL_TOOL;
        argv.push_back(tool.data());
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int o = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
            if (!start.folder.empty() && chdir(start.folder.c_str()) != 0) _exit(127);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    // Waits for a run to end and reads what it printed.
    ToolRun Wait(pid_t pid, const Start& start = {})
    {
        ToolRun run;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        if (start.output.empty()) run.out = ReadAll(root / "stdout.txt");
        run.err = ReadAll(root / "stderr.txt");
        return run;
    }

    ToolRun Tool(std::vector<std::string> args, bool session = true, const Start& start = {})
    {
        return Wait(Launch(std::move(args), session, start), start);
    }

    // A project of one particle group of `count` particles, stop frame 2, with more items.
    static void WriteProject(const fs::path& path, const std::string& group, uint32_t count, const std::string& more)
    {
        std::ofstream(path) << "NIMBREL 1\nProjectOptions\n{\n\tStopFrame 2\n}\nDataBook\n{\n"
                               "\tAddInstance \"Particle Group\" 1 \""
                            << group << "\"\n\t{\n\t\tNumParticles " << count << "\n\t}\n"
                            << more << "}\n";
    }

    // Every file of a folder with its bytes (a link with what it points to).
    static std::map<std::string, std::string> Snapshot(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder))
            files[e.path().filename().string()] =
                e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string() : ReadAll(e.path());
        return files;
    }

    // The editor's own lines are not the tool's.
    static void ExpectOnlyTheToolsWords(const ToolRun& r)
    {
        for (const char* editorLine : {"Operation successful.", "Error: Insufficient parameters.", "Unable to create",
                                       "Could not create", "Success"}) {
            EXPECT_EQ(r.out.find(editorLine), std::string::npos) << r.out;
            EXPECT_EQ(r.err.find(editorLine), std::string::npos) << r.err;
        }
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

TEST_F(ToolTest, ProgressTakesTheFormAskedFor)
{
    // Off a terminal, a short bake shows nothing unless plain lines are asked for; then it
    // ends with one.
    const struct {
        const char* progress;
        int status;
        const char* err;
    } cases[] = {
        {nullptr, 0, ""},
        {"none", 0, ""},
        {"bar", 0, "] frame 3 of 3"},
        {"plain", 0, "nimbrel: recorded 3 frames in "},
        {"dots", 2, "--progress wants bar, plain or none, not 'dots'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"bake", "--stop", "3", "--out", out.string()};
        if (c.progress) args.insert(args.end(), {"--progress", c.progress});
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (*c.err == '\0') EXPECT_EQ(r.err, "");
        else EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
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

TEST_F(ToolTest, AFileThatCannotBeWrittenKeepsThePreviousBakeWhole)
{
    // A scene on a full device: the device stays a device, and the motion and object files of
    // the bake before stay as they were, so no scene names files of two bakes.
    ToolRun r = Tool({"bake", "--stop", "3", "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto before = Snapshot(out);
    r = Tool({"bake", "--stop", "5", "--out", out.string(), "--scene", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write /dev/full: No space left on device"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the previous files were kept"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(Snapshot(out), before);
    EXPECT_EQ(r.out.find("Created"), std::string::npos) << r.out;
    ExpectOnlyTheToolsWords(r);

    // One group's motion file on a full disk: the other group's files are not replaced either.
    r = Tool({"bake", Example("sparks_and_mist.prj"), "--out", out.string(), "--stop", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path sparks = out / "Sparks.nbm";
    fs::remove(sparks);
    fs::create_symlink("/dev/full", sparks);
    before = Snapshot(out);
    r = Tool({"bake", Example("sparks_and_mist.prj"), "--out", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write " + sparks.string() + ": No space left on device"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_symlink(sparks));
    EXPECT_EQ(CheckMotionFile(out / "Mist.nbm", 150, {"POSN", "FLAG", "COLR"}), 2u);
    EXPECT_EQ(Snapshot(out), before);
    EXPECT_EQ(r.out.find("Created"), std::string::npos) << r.out;  // nothing listed as written
    ExpectOnlyTheToolsWords(r);
}

TEST_F(ToolTest, ABakeThatCannotSucceedIsRefusedBeforeTheWork)
{
    std::ofstream(root / "file") << "x";
    fs::create_symlink(root / "nowhere", root / "dangling");
    WriteProject(root / "p.prj", "G", 10, "");
    // A group of 70,000 particles writes Big_2.lwo, which the group Big_2 writes too.
    WriteProject(root / "clash.prj", "Big", 70000,
                 "\tAddInstance \"Particle Group\" 2 \"Big_2\"\n\t{\n\t\tNumParticles 10\n\t}\n");
    // 400,000 particles take 6,800,036 bytes a frame: 1000 frames outgrow 32-bit sizes.
    WriteProject(root / "long.prj", "Long", 400000, "");
    std::ofstream(root / "s.lws") << "LWSC\n3\n\nFirstFrame 1\n";
    // A project whose group's layer would be the project itself.
    WriteProject(root / "G.usda", "G", 10, "");
    const std::string p = (root / "p.prj").string();
    const std::string o = out.string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"bake", (root / "clash.prj").string(), "--out", o},
         "group \"Big\" and group \"Big_2\" would both write " + (out / "Big_2.lwo").string()},
        {{"bake", p, "--out", o, "--scene", p}, "the scene would write " + p + ", which is the project file"},
        {{"bake", p, "--out", o, "--scene", o + "/sub/../G.nbm"}, "group \"G\" and the scene would both write"},
        {{"bake", p, "--out", o, "--host-scene", (root / "s.lws").string(), "--scene", (root / "s.lws").string()},
         "which is the host scene"},
        {{"render", p, "--frame", "1", "-o", p}, p + " is the project file"},
        {{"export", (root / "G.usda").string(), "--out", root.string(), "--stop", "3"},
         (root / "G.usda").string() + " is the project file"},
        {{"bake", (root / "long.prj").string(), "--out", o, "--stop", "1000"},
         "the motion file of group \"Long\" would hold 1000 frames of 400000 particles, 6800036 bytes a frame: "
         "6800036026 bytes, more than its 32-bit sizes hold (4294967302); record at most 631 frames of it"},
        {{"bake", p, "--out", (root / "file" / "sub").string()}, "cannot write in the output folder " +
                                                                    (root / "file" / "sub").string() + ": Not a directory"},
        {{"bake", p, "--out", (root / "dangling").string()}, "is a symbolic link to " + (root / "nowhere").string() +
                                                                 ", which does not exist"},
        {{"bake", p, "--out", o, "--scene", (root / "missing" / "s.lws").string()}, "its folder does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("nimbrel: error: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(root / "nowhere"));
        EXPECT_EQ(ReadAll(root / "p.prj").rfind("NIMBREL 1\n", 0), 0u);
        EXPECT_EQ(ReadAll(root / "s.lws"), "LWSC\n3\n\nFirstFrame 1\n");
    }
}

TEST_F(ToolTest, ASecondBakeIntoTheFolderIsRefusedWhileOneRuns)
{
    // Another bake holds the folder's lock.
    fs::create_directories(out);
    const int held = ::open((out / ".nimbrel-lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::write(held, "4242\n", 5), 5);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ToolRun r = Tool({"bake", "--stop", "2", "--out", out.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("another bake (process 4242) is writing into " + out.string()), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(out).size(), 1u);
    ::close(held);

    // Once it is gone the folder is free, and the lock file leaves with the bake.
    r = Tool({"bake", "--stop", "2", "--out", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(out / ".nimbrel-lock"));
    EXPECT_TRUE(fs::exists(out / "NBGROUP.nbm"));
}

TEST_F(ToolTest, ALinkAtAnOutputsNameIsReplacedNotFollowed)
{
    fs::create_directories(out);
    std::ofstream(root / "victim") << "keep me";
    fs::create_symlink("../victim", out / "NBGROUP.nbm");
    fs::create_symlink("../nothing", out / "NBGROUP.lwo");
    const ToolRun r = Tool({"bake", "--stop", "2", "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(root / "victim"), "keep me");
    EXPECT_FALSE(fs::exists(root / "nothing"));
    for (const char* name : {"NBGROUP.nbm", "NBGROUP.lwo"}) {
        EXPECT_FALSE(fs::is_symlink(out / name)) << name;
        EXPECT_NE(r.err.find((out / name).string() + " is a symbolic link (to ../"), std::string::npos) << r.err;
    }
    EXPECT_EQ(CheckMotionFile(out / "NBGROUP.nbm", 1000, {"POSN", "FLAG", "COLR"}), 2u);

    // A picture's name alike.
    fs::create_symlink("victim", root / "p.png");
    const ToolRun picture = Tool({"render", "--frame", "1", "--size", "8x8", "-o", (root / "p.png").string()});
    ASSERT_EQ(picture.status, 0) << picture.err;
    EXPECT_EQ(ReadAll(root / "victim"), "keep me");
    EXPECT_FALSE(fs::is_symlink(root / "p.png"));
    EXPECT_NE(picture.err.find("p.png is a symbolic link (to victim)"), std::string::npos) << picture.err;
}

TEST_F(ToolTest, AGroupWhoseParticlesCannotBeHadWritesNothing)
{
    // Four thousand million particles: no machine gives the memory.
    const fs::path project = root / "huge.prj";
    WriteProject(project, "Small", 10,
                 "\tAddInstance \"Particle Group\" 2 \"Huge\"\n\t{\n\t\tNumParticles 4000000000\n\t}\n");
    fs::create_directories(out);
    std::ofstream(out / "Huge.nbm") << "the good motion file";
    // Under AddressSanitizer the tool's allocator returns null as the plain one does.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env = {{"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "allocator_may_return_null=1"}};
    const ToolRun r = Tool({"bake", project.string(), "--out", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "nimbrel: error: memory for the 4000000000 particles of group \"Huge\" could not be had: "
                     "nothing written for it\n");
    EXPECT_EQ(ReadAll(out / "Huge.nbm"), "the good motion file");
    EXPECT_FALSE(fs::exists(out / "Huge.lwo"));
    EXPECT_EQ(ReadAll(out / "huge.lws").find("Huge"), std::string::npos);
    EXPECT_EQ(CheckMotionFile(out / "Small.nbm", 10, {"POSN", "FLAG", "COLR"}), 2u);
}

TEST_F(ToolTest, WhatEarlierBakesLeftIsClearedOrNamed)
{
    // A bake killed outright left its temporary file; a process that still runs keeps its own.
    fs::create_directories(out);
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string stale = "L.nbm.part-" + std::to_string(child) + "-1";
    const std::string live = "L.nbm.part-" + std::to_string(getpid()) + "-1";
    std::ofstream(out / stale) << "half";
    std::ofstream(out / live) << "half";
    // The group had 70,000 particles and so two objects; now it has 10.
    WriteProject(root / "L.prj", "L", 70000, "");
    ToolRun r = Tool({"bake", (root / "L.prj").string(), "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(out / stale));
    EXPECT_TRUE(fs::exists(out / live));
    EXPECT_NE(r.err.find("nimbrel: removed " + (out / stale).string() + ", left by a bake that did not end"),
              std::string::npos)
        << r.err;
    WriteProject(root / "L.prj", "L", 10, "");
    r = Tool({"bake", (root / "L.prj").string(), "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("nimbrel: " + (out / "L_2.lwo").string() + ", " + (out / "L_2.nbo").string() +
                         " are left from an earlier bake of group \"L\" (it now makes 1 object); the new scene does "
                         "not load them"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(out / "L_2.lwo"));  // named, not removed
}

TEST_F(ToolTest, ControlCharactersOfNamesReachTheTerminalEscaped)
{
    // Names that would set the terminal's title or start a control sequence; UTF-8 text passes.
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"\x1b]0;TITLE\x07", "\\e]0;TITLE\\x07"},
        {"tab\there", "tab\\there"},
        {"Fl\xC3\xBCgel", "Fl\xC3\xBCgel"},
        {"c1\xC2\x9B" "2J", "c1\\xc2\\x9b2J"},
        {"raw\x9B" "2J", "raw\\x9b2J"},
    };
    for (const auto& c : cases) {
        WriteProject(root / "t.prj", c.name, 3, "");
        const ToolRun r = Tool({"bake", (root / "t.prj").string(), "--out", out.string(), "--no-scene"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Created " + (out / (c.shown + ".nbm")).string() + "\n"), std::string::npos) << r.out;
        for (const char control : {'\x1b', '\x07', '\t', '\x9b'}) EXPECT_EQ(r.out.find(control), std::string::npos) << r.out;
        fs::remove_all(out);
    }
}

TEST_F(ToolTest, ABakeOntoAFullDiskKeepsThePreviousFiles)
{
    nimbrel::test::SmallFileSystem small(64);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    const fs::path disk = small.Folder();
    WriteProject(root / "small.prj", "G", 10, "");
    ToolRun r = Tool({"bake", (root / "small.prj").string(), "--stop", "3", "--out", disk.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto before = Snapshot(disk);
    ASSERT_EQ(before.size(), 3u);  // G.nbm, G.lwo, small.lws

    // 2000 frames do not fit: the motion file fails with the system's reason and the last
    // good one stays; the objects and the scene are rewritten as they were.
    r = Tool({"bake", (root / "small.prj").string(), "--stop", "2000", "--out", disk.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write " + (disk / "G.nbm").string() + ": No space left on device\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Snapshot(disk)["G.nbm"], before.at("G.nbm"));
    EXPECT_EQ(Snapshot(disk).size(), 3u);  // no temporary file is left
    ExpectOnlyTheToolsWords(r);
}

TEST_F(ToolTest, AStoppedBakeKeepsThePreviousFiles)
{
    // A group large enough that a frame takes a while, so the signals arrive mid-bake.
    const fs::path project = root / "heavy.prj";
    WriteProject(project, "Heavy", 20000, "\tAddInstance \"Fountain Emitter\" 2 \"F\"\n\t{\n\t\tBirthRate 1000000\n\t}\n"
                                          "\tConnections\n\t{\n\t\tStandard 2 1\n\t\tStandard 1 2\n\t}\n");
    ToolRun r = Tool({"bake", project.string(), "--stop", "2", "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto before = Snapshot(out);

    struct Case {
        std::vector<int> signals;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {{SIGINT}, 130, "nimbrel: stopped by SIGINT at frame "},
        {{SIGTERM}, 143, "nimbrel: stopped by SIGTERM at frame "},
        {{SIGINT, SIGINT}, 130, "nimbrel: stopped at once"},  // the second quits without finishing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.signals.size());
        const pid_t pid =
            Launch({"bake", project.string(), "--stop", "200", "--oversampling", "1000", "--out", out.string()});
        ASSERT_GT(pid, 0);
        // Recording has begun once the motion file's temporary file stands beside the old one.
        bool recording = false;
        for (int i = 0; i < 4000 && !recording; ++i) {
            for (const auto& e : fs::directory_iterator(out))
                recording = recording || e.path().filename().string().starts_with("Heavy.nbm.");
            if (!recording) usleep(5000);
        }
        EXPECT_TRUE(recording);
        for (size_t i = 0; i < c.signals.size(); ++i) {
            // The second signal goes once the first is taken, while the frame is still going.
            for (int wait = 0; i > 0 && wait < 4000 && ReadAll(root / "stderr.txt").find("stopping") == std::string::npos;
                 ++wait)
                usleep(1000);
            kill(pid, c.signals[i]);
        }
        r = Wait(pid);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the previous files were kept"), std::string::npos) << r.err;
        EXPECT_EQ(Snapshot(out), before);  // the same files, byte for byte, and nothing else
    }
}

TEST_F(ToolTest, ASplitGroupIsLoadedObjectByObject)
{
    WriteProject(root / "split.prj", "Big", 70000, "");
    const ToolRun r = Tool({"bake", (root / "split.prj").string(), "--stop", "1", "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(out / "split.lws"),
              kSceneHead + SceneBlock("Big", 0, 1, "Big") + SceneBlock("Big_2", 0, 1, "Big") + kSceneTail);
    EXPECT_EQ(U32At(ReadAll(out / "Big.lwo"), 16) / 12 + U32At(ReadAll(out / "Big_2.lwo"), 16) / 12, 70000u);
}

TEST_F(ToolTest, WrittenFilesAreListedInOneForm)
{
    // Relative to the current folder when they lie in it, whether given so or not.
    const Start here{root, {}};
    ToolRun r = Tool({"bake", "--stop", "2", "--out", "out", "--scene", (root / "s.lws").string()}, true, here);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Created out/NBGROUP.nbm\nCreated out/NBGROUP.lwo\nCreated s.lws\n"
                     "Recorded frames 0 to 1 (2 frames) of 1 particle group\n");
    EXPECT_EQ(r.err, "");
    r = Tool({"render", "--frame", "1", "--size", "8x8", "-o", (root / "p.png").string()}, true, here);
    EXPECT_EQ(r.out, "Created p.png (8x8, frame 1)\n");
    r = Tool({"new", (root / "n.prj").string()}, true, here);
    EXPECT_EQ(r.out, "Created n.prj\n");

    // Elsewhere, whole.
    fs::create_directories(root / "elsewhere");
    r = Tool({"bake", "--stop", "2", "--out", "../out", "--no-scene"}, true, {root / "elsewhere", {}});
    EXPECT_EQ(r.out, "Created " + (out / "NBGROUP.nbm").string() + "\nCreated " + (out / "NBGROUP.lwo").string() +
                         "\nRecorded frames 0 to 1 (2 frames) of 1 particle group\n");

    // Groups that cannot be written say why, once each, in the tool's words.
    std::ofstream(root / "bad.prj") << "NIMBREL 1\nProjectOptions\n{\n\tStopFrame 2\n}\nDataBook\n{\n"
                                       "\tAddInstance \"Particle Group\" 1 \"\"\n\t{\n\t\tNumParticles 3\n\t}\n"
                                       "\tAddInstance \"Particle Group\" 2 \"a/b\"\n\t{\n\t\tNumParticles 3\n\t}\n}\n";
    r = Tool({"bake", "bad.prj", "--out", "out"}, true, here);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "nimbrel: error: group \"\" has no name: nothing written for it\n"
                     "nimbrel: error: group \"a/b\" is not a plain file name: nothing written for it\n");
    EXPECT_EQ(r.out, "Created out/bad.lws\nRecorded frames 0 to 1 (2 frames) of 2 particle groups\n");
}

TEST_F(ToolTest, TheContentFolderGivesTheSamePathsHoweverItIsGiven)
{
    fs::create_directories(root / "content");
    const Start here{root, {}};
    std::vector<std::string> scenes;
    for (const std::string& content : {std::string("content"), std::string("./content/"), (root / "content").string()}) {
        const ToolRun r = Tool({"bake", "--stop", "2", "--out", "content/out", "--content", content, "--settings",
                                (root / "settings").string()},
                               false, here);
        ASSERT_EQ(r.status, 0) << r.err;
        scenes.push_back(ReadAll(root / "content" / "out" / "default.lws"));
    }
    EXPECT_NE(scenes[0].find("LoadObject out/NBGROUP.lwo\r\n"), std::string::npos) << scenes[0];
    EXPECT_EQ(scenes[1], scenes[0]);
    EXPECT_EQ(scenes[2], scenes[0]);
}

TEST_F(ToolTest, RefusalsWriteNothing)
{
    std::ofstream(root / "notes.prj") << "just some text\n";
    std::ofstream(root / "version.prj") << "NIMBREL x\nDataBook\n{\n}\n";
    std::ofstream(root / "mac.prj") << "NIMBREL 1\rDataBook\r{\r}\r";
    fs::create_directories(root / "folder.prj");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"bake", (root / "missing.prj").string(), "--stop", "5"}, "does not exist"},
        {{"bake", (root / "folder.prj").string(), "--stop", "5"}, "is a folder"},
        {{"bake", (root / "notes.prj").string(), "--stop", "5"}, "is not a project file"},
        {{"bake", (root / "version.prj").string(), "--stop", "5"}, "version.prj:1: the version \"x\" after \"NIMBREL\" is not a whole number"},
        {{"bake", (root / "mac.prj").string(), "--stop", "5"}, "mac.prj:1: the lines end in a lone carriage return (CR)"},
        {{"bake", "/dev/zero", "--stop", "5"}, "/dev/zero: the file is larger than 64 MB"},
        {{"bake"}, "--stop"},
        {{"bake", "--start", "5", "--stop", "5"}, "--stop"},
        {{"bake", "--stop", "ten"}, "'ten'"},
        {{"bake", "--stop", "5", "--oversampling", "0"}, "--oversampling"},
        {{"bake", "--stop", "5", "--fps", "-24"}, "--fps"},
        {{"bake", "--stop", "5", "--oversampling", "1001"}, "--oversampling wants a whole number from 1 to 1000"},
        {{"bake", "--stop", "5", "--fps", "1000.5"}, "--fps wants a frame rate from 0.001 to 1000"},
        {{"bake", "--stop", "5", "--fps", "1e-300"}, "--fps wants a frame rate from 0.001 to 1000"},
        {{"render", "--frame", "1", "--fps", "5000", "-o", (out / "p.png").string()}, "--fps"},
        {{"bake", "--stop", "5", "--content", (root / "nowhere").string()}, "--content wants an existing folder"},
        {{"bake", "--stop", "5", "--content", (root / "notes.prj").string()}, "is not a folder"},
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
    // The largest values are taken.
    const ToolRun r = Tool({"bake", "--stop", "1", "--oversampling", "1000", "--fps", "1000", "--out", out.string(),
                            "--no-objects", "--no-scene", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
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
    // Damage that was once listed as whole: each is named, status 2.
    std::string badFrame = motion;  // the second frame's FORM id damaged
    badFrame.replace(26 + 8 + U32At(motion, 30), 4, "FORX");
    std::string openObject = ReadAll(out / "Big.lwo");
    openObject.replace(4, 4, "\xFF\xFF\xFF\xFF");
    std::ofstream(root / "frame.nbm", std::ios::binary) << badFrame;
    std::ofstream(root / "open.lwo", std::ios::binary) << openObject;
    fs::create_directories(root / "folder.nbm");
    const struct {
        const char* file;
        const char* said;  // in standard output or standard error
    } damaged[] = {
        {"frame.nbm", "is \"FORX\", not a FORM FRAM"},
        {"open.lwo", "the FORM size 4294967295 (0xFFFFFFFF) is no size"},
        {"folder.nbm", "is a folder, not a file"},
    };
    for (const auto& d : damaged) {
        r = Tool({"dump", (root / d.file).string()}, false);
        EXPECT_EQ(r.status, 2) << d.file;
        EXPECT_NE((r.out + r.err).find(d.said), std::string::npos) << r.out << r.err;
        EXPECT_EQ(r.out.find("recording was not closed"), std::string::npos) << r.out;
    }

    // One frame alone, with the particles living in it and the box they span.
    r = Tool({"dump", (out / "Big.nbm").string(), "--frame", "1", "--particles", "0"}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frame 1: POSN"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("frame 0:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("living: 0 of 65536 particles\n"), std::string::npos) << r.out;
    r = Tool({"dump", (out / "Big.nbm").string(), "--frame", "2"}, false);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("there is no frame 2 (the file has 2 frames)"), std::string::npos) << r.out;

    // The remains of a recording that did not end: the outer size never written, or covering
    // less than the file holds. Incomplete, status 1.
    std::string unpatched = motion, stale = motion;
    unpatched.replace(4, 4, "\xFF\xFF\xFF\xFF");
    stale.replace(4, 4, nimbrel::test::ByteBuilder().U32(18).s);
    for (const auto& [name, bytes] : {std::pair{"unpatched.nbm", unpatched}, std::pair{"stale.nbm", stale}}) {
        std::ofstream(root / name, std::ios::binary) << bytes;
        r = Tool({"dump", (root / name).string()}, false);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.out.find("incomplete: "), std::string::npos) << r.out;
        EXPECT_NE(r.err.find((root / name).string() + " is incomplete: "), std::string::npos) << r.err;
    }

    // A listing that cannot reach its reader fails the command.
    r = Tool({"dump", (out / "Big_2.nbo").string()}, false, {{}, "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write to standard output: No space left on device"), std::string::npos) << r.err;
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
    EXPECT_NE(r.err.find((root / "missing" / "p.png").string() + ": No such file or directory"), std::string::npos)
        << r.err;
    // A device takes the picture in place and is never replaced by a file.
    r = Tool({"render", "--frame", "1", "-o", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write /dev/full: No space left on device"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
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
    EXPECT_NE(r.err.find("missing/p.prj: No such file or directory"), std::string::npos) << r.err;

    // Whatever stands at the name is kept unless --force is given.
    std::ofstream(project) << "mine";
    fs::create_symlink(root / "nowhere", root / "dangling.prj");
    for (const fs::path& existing : {project, root / "dangling.prj", fs::path("/dev/full")}) {
        r = Tool({"new", existing.string()});
        EXPECT_EQ(r.status, 2) << existing;
        EXPECT_NE(r.err.find("exists; use --force"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadAll(project), "mine");
    EXPECT_FALSE(fs::exists(root / "nowhere"));
    r = Tool({"new", project.string(), "--force"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(project).rfind("NIMBREL 1\r\n", 0), 0u);
    // A read-only file is named so, and replaced only with --force, which is said.
    fs::permissions(project, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    r = Tool({"new", project.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("exists and is read-only; use --force"), std::string::npos) << r.err;
    r = Tool({"new", project.string(), "--force"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("was read-only; it was replaced as --force asked"), std::string::npos) << r.err;
    // A device is written in place, never replaced by a file.
    r = Tool({"new", "/dev/full", "--force"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write /dev/full: No space left on device"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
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

namespace {

// How many particles the last frame of a motion file shows as born.
size_t BornInLastFrame(const fs::path& path)
{
    const std::string b = ReadAll(path);
    if (b.size() < 26) return 0;
    const uint32_t count = U32At(b, 20);
    size_t last = 26;
    for (size_t at = 26; at + 12 <= b.size(); at += 8 + U32At(b, at + 4)) last = at;
    size_t born = 0;
    for (size_t sub = last + 12; sub + 8 <= b.size();) {
        const uint32_t size = U32At(b, sub + 4);
        if (b.substr(sub, 4) == "FLAG")
            for (uint32_t i = 0; i < count; ++i) born += b.at(sub + 8 + i) != 0;
        sub += 8 + size + (size & 1);
    }
    return born;
}

std::string SceneData(const char* name) { return std::string(NIMBREL_SOURCE_DIR) + "/tests/data/scenes/" + name; }

}  // namespace

TEST_F(ToolTest, HostSceneGivesTheFrameRateUnlessFpsDoes)
{
    // 21 recorded frames of a fountain giving 10 particles a second: 0.7 s at the default 30
    // frames a second, 2 s at the scene's 10, 1 s at --fps 20.
    const std::string project = SceneData("carrier.prj");
    const struct {
        std::vector<std::string> extra;
        size_t born;
    } cases[] = {
        {{}, 7},
        {{"--host-scene", SceneData("carrier.lws")}, 20},
        {{"--host-scene", SceneData("carrier.lws"), "--fps", "20"}, 10},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"bake", project, "--out", out.string(), "--no-objects", "--no-scene"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun r = Tool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NEAR(static_cast<double>(BornInLastFrame(out / "Trail.nbm")), static_cast<double>(c.born), 1.0)
            << c.extra.size();
    }
}

TEST_F(ToolTest, MalformedHostSceneIsRefusedWithNothingWritten)
{
    const fs::path bad = root / "bad.lws";
    std::ofstream(bad) << "LWSC\n1\n\nLoadObject Objects/Ship.lwo\nObjectMotion (unnamed)\n  9\n  2\n"
                          "  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n";
    ToolRun r = Tool({"bake", "--stop", "3", "--out", out.string(), "--host-scene", bad.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "nimbrel: error: " + bad.string() + ":7: ObjectMotion announces 2 keys but gives 1\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(out));

    const fs::path png = root / "p.png";
    r = Tool({"render", "--frame", "1", "-o", png.string(), "--host-scene", (root / "none.lws").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("none.lws: cannot be read"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(png));
    r = Tool({"bake", "--host-scene="});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--host-scene wants a scene file"), std::string::npos) << r.err;
    // The editor is refused the same scene before it opens.
    r = Tool({"edit", "--screenshot", png.string(), "--settings", (root / "s").string(), "--host-scene", bad.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("ObjectMotion announces 2 keys but gives 1"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(png));
}

TEST_F(ToolTest, EditorOpensOnTheAnimatorsScene)
{
    // The riding example's camera and emitter name the scene's comet as their parent: with the
    // scene filled in before the project loads, nothing of the project is left unused.
    const fs::path png = root / "edit.png";
    const ToolRun r = Tool({"edit", Example("riding_emitter.prj"), "--host-scene", Example("riding_emitter.lws"),
                            "--screenshot", png.string(), "--frame", "30", "--settings", (root / "s").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(png));
}

TEST_F(ToolTest, CameraRidingAHostItemMovesThePreview)
{
    // The camera "Eye" names the scene's null "Carrier" as its parent. At frame 0 the null sits
    // at the origin unturned, so the view is the one without the scene; at frame 20 the null
    // has moved and turned, and the camera with it.
    auto render = [&](const char* frame, bool withScene) {
        const fs::path png = root / (std::string(frame) + (withScene ? "-scene.png" : ".png"));
        std::vector<std::string> args = {"render", SceneData("carrier.prj"), "--view", "Eye", "--frame", frame,
                                         "--size", "160x120", "--fps", "10", "-o", png.string()};
        if (withScene) args.insert(args.end(), {"--host-scene", SceneData("carrier.lws")});
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadAll(png);
    };
    EXPECT_EQ(render("0", true), render("0", false));
    EXPECT_NE(render("20", true), render("20", false));
}

TEST_F(ToolTest, BakesTheRidingEmitterExample)
{
    const ToolRun r = Tool({"bake", Example("riding_emitter.prj"), "--host-scene", Example("riding_emitter.lws"), "--out",
                            out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(CheckMotionFile(out / "Trail.nbm", 600, {"POSN", "FLAG", "COLR"}), 120u);
    EXPECT_TRUE(fs::exists(out / "riding_emitter.lws"));
}
