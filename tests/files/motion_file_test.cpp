// Motion files: the exact bytes of header and frames for each channel, links, the outer size
// after closing, and the per-group recording operations with their failures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/particle_group_files.h"
#include "editor/particle_group_item.h"
#include "files/motion_recorder.h"
#include "particles/particle_set.h"
#include "support/bytes.h"

using namespace nimbrel;
namespace fs = std::filesystem;
using nimbrel::test::ByteBuilder;
using nimbrel::test::ReadAll;
using nimbrel::test::U32At;

namespace {

// The motion file's header: the outer FORM and its HEAD chunk.
ByteBuilder MotionHeader(uint32_t outerSize, uint32_t count)
{
    ByteBuilder e;
    e.Id("FORM").U32(outerSize).Id("NBM2").Id("HEAD").U32(6).U32(count).U8(0).U8(0);
    return e;
}

class MotionFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int n = 0;
        root_ = fs::temp_directory_path() / ("nimbrel_motion_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        dir_ = root_ / "out";
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Three particles: alive, unborn (as after a reset), dying.
    static void FillThree(CParticleSet& set)
    {
        ASSERT_TRUE(set.SetCapacity(3));
        Particle* r = set.Records();
        r[0].birthTime = 0.0f;
        r[0].position = {1.0, 2.0, -0.5};
        r[0].colour = 0xFF332211u;  // red 0x11, green 0x22, blue 0x33, alpha 0xFF
        r[2].birthTime = 0.0f;
        r[2].deathTime = 1.0f;
        r[2].position = {0.25, 0.0, 3.0};
        r[2].colour = 0x7F010203u;
        set.RebuildLists();
    }

    std::string File(const char* name) const { return (dir_ / name).string(); }

    fs::path root_, dir_;
};

}  // namespace

TEST_F(MotionFileTest, ThreeParticlesOneFrameWithTheDefaultChannels)
{
    CParticleSet set;
    FillThree(set);
    CMotionRecorder recorder(set);
    ASSERT_EQ(recorder.Open(File("g.nbm")), 0);
    ASSERT_EQ(recorder.WriteFrame(), 0);
    ASSERT_EQ(recorder.Close(), 0);

    ByteBuilder e = MotionHeader(106, 3);
    e.Id("FORM").U32(80).Id("FRAM");
    e.Id("POSN").U32(36).F32(1).F32(2).F32(-0.5f).F32(0).F32(0).F32(0).F32(0.25f).F32(0).F32(3);
    e.Id("FLAG").U32(3).U8(1).U8(0).U8(1).U8(0);  // the pad byte
    e.Id("COLR").U32(12).U8(0xFF).U8(0x33).U8(0x22).U8(0x11).U32(0xFF000000u).U32(0x7F010203u);
    ASSERT_EQ(e.s.size(), 114u);
    EXPECT_EQ(ReadAll(File("g.nbm")), e.s);
}

TEST_F(MotionFileTest, AWriteThatFailsBehindTheSimulationIsReportedByTheNextFrameOrTheClose)
{
    // The file may not grow beyond its header and one frame: the second frame's write fails
    // on the recorder's writer thread.
    CParticleSet set;
    FillThree(set);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    for (bool closeRightAway : {false, true}) {
        SCOPED_TRACE(closeRightAway ? "closed after the failing frame" : "another frame after it");
        CMotionRecorder recorder(set);
        ASSERT_EQ(recorder.Open(File("g.nbm")), 0);
        rlimit limit = old;
        limit.rlim_cur = 26 + 92;  // header and one frame (no pad at the end)
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_EQ(recorder.WriteFrame(), 0);
        EXPECT_EQ(recorder.WriteFrame(), 0);  // handed over; written while the caller goes on
        if (!closeRightAway) {
            // The writer holds two frames at most, so the failure is known by the second
            // frame after the failing one, whatever the timing.
            int result = recorder.WriteFrame();
            if (result == 0) result = recorder.WriteFrame();
            EXPECT_EQ(result, kWriteFailed);
            EXPECT_TRUE(recorder.Failed());
        }
        EXPECT_EQ(recorder.Close(), kWriteFailed);
        EXPECT_EQ(recorder.Reason(), "File too large");
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(MotionFileTest, ZeroFramesAndAFileNeverClosed)
{
    CParticleSet set;
    FillThree(set);
    {
        CMotionRecorder recorder(set);
        ASSERT_EQ(recorder.Open(File("g.nbm")), 0);
        EXPECT_EQ(recorder.Close(), 0);
        EXPECT_EQ(recorder.Close(), 0);  // closing again changes nothing
    }
    EXPECT_EQ(ReadAll(File("g.nbm")), MotionHeader(18, 3).s);

    // Until it is closed, the file is written beside the old one with the "unknown" mark as
    // its outer size, and the old file is untouched; closing puts the whole file in its place.
    std::ofstream(File("h.nbm")) << "old";
    CMotionRecorder open(set);
    ASSERT_EQ(open.Open(File("h.nbm")), 0);
    ASSERT_EQ(open.WriteFrame(), 0);
    EXPECT_EQ(ReadAll(File("h.nbm")), "old");
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string().starts_with("h.nbm.")) beside.push_back(entry.path());
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(U32At(ReadAll(beside[0]), 4), 0xFFFFFFFFu);
    ASSERT_EQ(open.Close(), 0);
    EXPECT_EQ(U32At(ReadAll(File("h.nbm")), 4), 106u);
    EXPECT_FALSE(fs::exists(beside[0]));
}

TEST_F(MotionFileTest, EveryChannelWithSizesAndLinks)
{
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(6));
    set.SetChannels(kChannelPosition | kChannelFlags | kChannelColour | kChannelLinks | kChannelSize);
    Particle* r = set.Records();
    for (int i = 0; i < 6; ++i) r[i].size = 0.5f * static_cast<float>(i);
    r[0].link = 5;
    r[3].link = 0;
    r[4].link = 6;  // names no record of this set: no index
    CMotionRecorder recorder(set);
    ASSERT_EQ(recorder.Open(File("g.nbm")), 0);
    ASSERT_EQ(recorder.WriteFrame(), 0);
    ASSERT_EQ(recorder.Close(), 0);

    ByteBuilder frame;
    frame.Id("POSN").U32(72);
    for (int i = 0; i < 18; ++i) frame.F32(0);
    frame.Id("FLAG").U32(6);
    for (int i = 0; i < 6; ++i) frame.U8(0);
    frame.Id("COLR").U32(24);
    for (int i = 0; i < 6; ++i) frame.U32(0xFF000000u);
    // Size before links, although its channel bit is the higher one.
    frame.Id("PSIZ").U32(24);
    for (int i = 0; i < 6; ++i) frame.F32(0.5f * static_cast<float>(i));
    frame.Id("PLNK").U32(24).U32(5).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu).U32(0).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu);
    ByteBuilder e = MotionHeader(static_cast<uint32_t>(18 + 12 + frame.s.size()), 6);
    e.Id("FORM").U32(static_cast<uint32_t>(4 + frame.s.size())).Id("FRAM");
    EXPECT_EQ(ReadAll(File("g.nbm")), e.s + frame.s);
}

TEST_F(MotionFileTest, FramesTakenWhileTheWriterIsBusyKeepTheirOrderAndContents)
{
    // More frames than buffers, taken faster than a file is written: each frame holds the
    // records as they were when it was taken, in the order taken.
    CParticleSet set;
    FillThree(set);
    constexpr int kFrames = 7;
    CMotionRecorder recorder(set);
    ASSERT_EQ(recorder.Open(File("g.nbm")), 0);
    for (int f = 0; f < kFrames; ++f) {
        set.Records()[0].position.x = f;
        set.SetChannels(f % 2 == 0 ? kDefaultChannels : kChannelPosition);
        ASSERT_EQ(recorder.WriteFrame(), 0);
    }
    ASSERT_EQ(recorder.Close(), 0);

    const std::string bytes = ReadAll(File("g.nbm"));
    size_t at = 26;
    for (int f = 0; f < kFrames; ++f) {
        SCOPED_TRACE(f);
        ASSERT_LT(at + 20, bytes.size());
        EXPECT_EQ(bytes.substr(at, 4), "FORM");
        const uint32_t size = U32At(bytes, at + 4);
        EXPECT_EQ(size, f % 2 == 0 ? 80u : 48u);
        EXPECT_EQ(bytes.substr(at + 12, 4), "POSN");
        EXPECT_EQ(U32At(bytes, at + 20), std::bit_cast<uint32_t>(static_cast<float>(f)));
        at += 8 + size;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
}

TEST_F(MotionFileTest, ChannelsAreReadAtEveryFrame)
{
    CParticleSet set;
    FillThree(set);
    set.SetChannels(0);
    CMotionRecorder recorder(set);
    ASSERT_EQ(recorder.Open(File("g.nbm")), 0);
    ASSERT_EQ(recorder.WriteFrame(), 0);
    set.SetChannels(kChannelFlags);
    ASSERT_EQ(recorder.WriteFrame(), 0);
    ASSERT_EQ(recorder.Close(), 0);

    ByteBuilder e = MotionHeader(18 + 12 + 24, 3);
    e.Id("FORM").U32(4).Id("FRAM");
    e.Id("FORM").U32(16).Id("FRAM").Id("FLAG").U32(3).U8(1).U8(0).U8(1).U8(0);
    EXPECT_EQ(ReadAll(File("g.nbm")), e.s);
}

TEST_F(MotionFileTest, FilesThatCannotBeWrittenFail)
{
    CParticleSet set;
    FillThree(set);
    CMotionRecorder missing(set);
    EXPECT_EQ(missing.Open(File("missing/g.nbm")), kWriteFailed);
    EXPECT_EQ(missing.WriteFrame(), kWriteFailed);
    EXPECT_EQ(missing.Close(), kWriteFailed);

    // Opening works, every write fails: found as soon as the header is out.
    CMotionRecorder full(set);
    EXPECT_EQ(full.Open("/dev/full"), kWriteFailed);
    EXPECT_FALSE(full.IsOpen());
    EXPECT_EQ(full.Close(), kWriteFailed);
}

TEST_F(MotionFileTest, AFrameOfAnotherCountIsRefused)
{
    CParticleSet set;
    FillThree(set);
    CMotionRecorder recorder(set);
    ASSERT_EQ(recorder.Open(File("g.nbm")), 0);
    ASSERT_EQ(recorder.WriteFrame(), 0);
    ASSERT_TRUE(set.SetCapacity(5));  // the buffers and the header hold 3
    EXPECT_EQ(recorder.WriteFrame(), kWriteFailed);
    EXPECT_EQ(recorder.Close(), kWriteFailed);
    EXPECT_EQ(recorder.Reason(), "The group's particle count changed during the recording");
    // A recording that failed replaces nothing.
    EXPECT_TRUE(fs::is_empty(dir_));
}

// The per-group operations.
class GroupRecordingTest : public MotionFileTest {
protected:
    void SetUp() override
    {
        MotionFileTest::SetUp();
        group_.SetName("G");
        group_.SetRequestedCount(3);
        group_.Apply(0.0);
        FillThree(group_.Particles());
    }
    CParticleGroup group_;
    ReportList report_;
};

TEST_F(GroupRecordingTest, BeginRecordEndWritesTheGroupsFile)
{
    ASSERT_EQ(BeginGroupRecording(group_, dir_.string(), report_), 0);
    ASSERT_NE(GroupMotionRecorder(group_), nullptr);
    EXPECT_EQ(GroupMotionRecorder(group_)->Path(), File("G.nbm"));
    EXPECT_EQ(RecordGroupFrame(group_, report_), 0);
    EXPECT_EQ(EndGroupRecording(group_, report_), 0);
    EXPECT_FALSE(group_.IsRecording());
    EXPECT_TRUE(report_.empty());
    EXPECT_EQ(ReadAll(File("G.nbm")).size(), 114u);

    // Without a recorder there is nothing to do, and nothing fails.
    EXPECT_EQ(RecordGroupFrame(group_, report_), 0);
    EXPECT_EQ(EndGroupRecording(group_, report_), 0);

    // A new recording rewrites the file from the start.
    ASSERT_EQ(BeginGroupRecording(group_, dir_.string() + "/", report_), 0);
    ASSERT_EQ(BeginGroupRecording(group_, dir_.string(), report_), 0);
    EXPECT_EQ(EndGroupRecording(group_, report_), 0);
    EXPECT_EQ(ReadAll(File("G.nbm")), MotionHeader(18, 3).s);
}

TEST_F(GroupRecordingTest, ACountChangeFinishesTheFile)
{
    ASSERT_EQ(BeginGroupRecording(group_, dir_.string(), report_), 0);
    ASSERT_EQ(RecordGroupFrame(group_, report_), 0);
    group_.SetRequestedCount(5);
    group_.Apply(0.0);
    EXPECT_FALSE(group_.IsRecording());
    const std::string bytes = ReadAll(File("G.nbm"));
    EXPECT_EQ(bytes.size(), 114u);
    EXPECT_EQ(U32At(bytes, 4), 106u);
}

TEST_F(GroupRecordingTest, AFailedFrameIsReportedOnceAndEndsTheRecording)
{
    ASSERT_EQ(BeginGroupRecording(group_, dir_.string(), report_), 0);
    // Loading a count reallocates without touching the recorder.
    ASSERT_TRUE(group_.Particles().SetCapacity(4));
    EXPECT_EQ(RecordGroupFrame(group_, report_), kWriteFailed);
    EXPECT_FALSE(group_.IsRecording());
    EXPECT_EQ(RecordGroupFrame(group_, report_), 0);
    ASSERT_EQ(report_.size(), 1u);
    EXPECT_EQ(report_[0].text, "Unable to create Nimbrel Motion (.NBM) file '" + File("G.nbm") +
                                   "'. The group's particle count changed during the recording.");
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(GroupRecordingTest, FilesThatCannotBeCreatedAreReportedByName)
{
    const std::string missing = (dir_ / "missing").string();
    EXPECT_EQ(BeginGroupRecording(group_, missing, report_), kWriteFailed);
    fs::create_symlink("/dev/full", dir_ / "G.nbm");
    EXPECT_EQ(BeginGroupRecording(group_, dir_.string(), report_), kWriteFailed);
    EXPECT_FALSE(group_.IsRecording());
    ASSERT_EQ(report_.size(), 2u);
    EXPECT_EQ(report_[0].text,
              "Unable to create Nimbrel Motion (.NBM) file '" + missing + "/G.nbm'. No such file or directory.");
    EXPECT_EQ(report_[1].text,
              "Unable to create Nimbrel Motion (.NBM) file '" + File("G.nbm") + "'. No space left on device.");
    EXPECT_EQ(report_[1].kind, ReportKind::kFailed);
    EXPECT_EQ(report_[1].file, File("G.nbm"));
    EXPECT_EQ(report_[1].reason, "No space left on device");
    // The device is written in place, never replaced by a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "G.nbm"));
}

TEST_F(GroupRecordingTest, NamesThatAreNotPlainFileNamesWriteNothing)
{
    for (const char* name : {"../G", "a/b", "a\\b", ".", ".."}) {
        report_.clear();
        group_.SetName(name);
        EXPECT_EQ(BeginGroupRecording(group_, dir_.string(), report_), kWriteFailed) << name;
        EXPECT_FALSE(group_.IsRecording());
        ASSERT_EQ(report_.size(), 1u);
        EXPECT_EQ(report_[0].text, "Unable to create Nimbrel Motion (.NBM) file '" + dir_.string() + "/" + name + ".nbm'.");
        EXPECT_EQ(report_[0].reason, "group \"" + std::string(name) + "\" is not a plain file name: nothing written for it");
    }
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}
