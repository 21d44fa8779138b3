// The output plan: a group's files, clashes between planned files and with inputs, the
// write probe of a folder and the folder lock.
#include "files/output_plan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

class OutputPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int n = 0;
        dir_ = fs::temp_directory_path() / ("nimbrel_plan_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::create_directories(dir_ / "sub");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

}  // namespace

TEST_F(OutputPlanTest, AGroupPlansItsMotionFileAndEveryObject)
{
    std::vector<PlannedFile> plan;
    PlanGroupFiles(plan, "out", "Big", 140000, true, true);
    std::vector<std::string> paths;
    for (const PlannedFile& f : plan) paths.push_back(f.path);
    // More than 65,535 particles remain after the first object, so it is numbered too.
    EXPECT_EQ(paths, (std::vector<std::string>{"out/Big.nbm", "out/Big_1.lwo", "out/Big_1.nbo", "out/Big_2.lwo",
                                               "out/Big_2.nbo", "out/Big_3.lwo", "out/Big_3.nbo"}));
    EXPECT_EQ(plan.front().owner, "group \"Big\"");
    plan.clear();
    PlanGroupFiles(plan, "out", "G", 10, false, false);
    EXPECT_TRUE(plan.empty());
}

TEST_F(OutputPlanTest, ClashesAreFoundByPathAndByFile)
{
    std::ofstream(File("existing")) << "x";
    fs::create_hard_link(File("existing"), File("hard"));
    fs::create_symlink(File("existing"), File("link"));
    const struct {
        std::string a, b;
        bool clash;
    } cases[] = {
        {File("x.lwo"), File("sub/../x.lwo"), true},  // one path, spelled twice
        {File("existing"), File("hard"), true},       // two names of one file
        {File("x.lwo"), File("y.lwo"), false},
        {File("existing"), File("link"), false},       // the link is replaced, not its file
        {"/dev/null", "/dev/null", false},             // a device is written in place
    };
    for (const auto& c : cases) {
        const std::vector<PlannedFile> plan = {{c.a, "group \"A\""}, {c.b, "the scene"}};
        const std::vector<FileClash> clashes = FindClashes(plan);
        EXPECT_EQ(clashes.size(), c.clash ? 1u : 0u) << c.a << " " << c.b;
        if (!clashes.empty()) {
            EXPECT_EQ(clashes[0].firstOwner, "group \"A\"");
            EXPECT_EQ(clashes[0].secondOwner, "the scene");
        }
    }
    // An input is followed to its file: a link to it counts as it.
    EXPECT_TRUE(WritesOver(File("sub/../existing"), File("link")));
    EXPECT_TRUE(WritesOver(File("hard"), File("existing")));
    EXPECT_FALSE(WritesOver(File("link"), File("existing")));
    EXPECT_FALSE(WritesOver(File("other"), File("existing")));
}

TEST_F(OutputPlanTest, AFolderIsProbedAndMadeWhenMissing)
{
    std::ofstream(File("file")) << "x";
    fs::create_symlink(File("nowhere"), File("dangling"));
    EXPECT_EQ(ProbeFolder(File("new/deeper")), "");
    EXPECT_TRUE(fs::is_directory(dir_ / "new" / "deeper"));
    EXPECT_TRUE(fs::is_empty(dir_ / "new" / "deeper"));  // the probe leaves nothing
    EXPECT_EQ(ProbeFolder(File("file")), "Not a directory");
    EXPECT_NE(ProbeFolder(File("file/sub")), "");
    EXPECT_EQ(ProbeFolder(File("dangling")), "it is a symbolic link to " + File("nowhere") + ", which does not exist");
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(OutputPlanTest, AFolderLockKeepsASecondBakeOut)
{
    std::string reason;
    long holder = 0;
    CFolderLock first, second;
    ASSERT_EQ(first.Lock(dir_.string(), reason, holder), CFolderLock::Result::kLocked) << reason;
    EXPECT_TRUE(fs::exists(dir_ / CFolderLock::kFileName));
    EXPECT_EQ(second.Lock(dir_.string(), reason, holder), CFolderLock::Result::kBusy);
    EXPECT_EQ(holder, static_cast<long>(::getpid()));
    first.Unlock();
    EXPECT_FALSE(fs::exists(dir_ / CFolderLock::kFileName));
    EXPECT_EQ(second.Lock(dir_.string(), reason, holder), CFolderLock::Result::kLocked) << reason;

    // A link planted at the lock file's name is not followed.
    second.Unlock();
    std::ofstream(File("victim")) << "keep";
    fs::create_symlink(File("victim"), dir_ / CFolderLock::kFileName);
    EXPECT_EQ(first.Lock(dir_.string(), reason, holder), CFolderLock::Result::kFailed);
    EXPECT_FALSE(reason.empty());
    std::ifstream in(File("victim"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
}
