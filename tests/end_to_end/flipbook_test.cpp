// nimbrel render --frames: a picture per frame of a range in one pass, each the picture that
// --frame gives for that frame, named by the pattern; and the refusals of ranges and patterns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/png_io.h"
#include "support/child_process.h"

namespace fs = std::filesystem;
using nimbrel::test::RunChild;

namespace {

class FlipbookTest : public ::testing::Test {
protected:
    FlipbookTest() : root(fs::temp_directory_path() / ("nimbrel-flipbook-" + std::to_string(getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~FlipbookTest() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    nimbrel::test::ChildRun Render(const std::vector<std::string>& extra)
    {
        std::vector<std::string> args{NIMBREL_TOOL, "render", "--stop", "30", "--size", "160x120", "--settings",
                                      (root / "settings").string(), "--content", root.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunChild(args, {});
    }

    fs::path root;
};

}  // namespace

TEST_F(FlipbookTest, EveryFrameOfTheRangeIsThePictureOfThatFrame)
{
    const auto run = Render({"--frames", "12-15", "-o", (root / "f_%03d.png").string()});
    ASSERT_EQ(run.status, 0) << run.out;
    for (int frame = 12; frame <= 15; ++frame)
        EXPECT_NE(run.out.find("Created " + (root / ("f_0" + std::to_string(frame) + ".png")).string() + "\n"),
                  std::string::npos)
            << run.out;
    // The sequence is compressed for speed, the single picture for size: the pixels agree.
    ASSERT_EQ(Render({"--frame", "14", "-o", (root / "one.png").string()}).status, 0);
    nimbrel::CImage one, same, before;
    ASSERT_TRUE(nimbrel::ReadPng((root / "one.png").string(), one));
    ASSERT_TRUE(nimbrel::ReadPng((root / "f_014.png").string(), same));
    ASSERT_TRUE(nimbrel::ReadPng((root / "f_013.png").string(), before));
    EXPECT_EQ(same.Width(), 160);
    EXPECT_EQ(same.Pixels(), one.Pixels());
    EXPECT_NE(before.Pixels(), same.Pixels());  // the particles move

    // "%%" is a percent sign; without a width the number has as many digits as it needs.
    ASSERT_EQ(Render({"--frames", "3-3", "-o", (root / "p%%_%d.png").string()}).status, 0);
    EXPECT_TRUE(fs::exists(root / "p%_3.png"));
}

TEST_F(FlipbookTest, RangesAndPatternsThatCannotWorkAreRefused)
{
    const std::string pattern = (root / "f_%04d.png").string();
    const std::vector<std::vector<std::string>> refused = {
        {"--frames", "9-4", "-o", pattern},                       // backwards
        {"--frames", "4", "-o", pattern},                          // no range
        {"--frames", "20-40", "-o", pattern},                      // beyond the stop frame
        {"--frames", "2-4", "-o", (root / "same.png").string()},   // every frame to one file
        {"--frames", "2-4", "-o", (root / "%d_%d.png").string()},  // two numbers
        {"--frames", "2-4", "-o", (root / "%s.png").string()},     // not a number
        {"--frames", "2-4", "--frame", "3", "-o", pattern},        // both
    };
    for (const auto& args : refused) {
        const auto run = Render(args);
        EXPECT_EQ(run.status, 2) << args[1] << " " << args.back() << "\n" << run.out;
    }
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path() << " was written";
}
