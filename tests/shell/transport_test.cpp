// The transport: stopping at the stop frame, recording frames before the world leaves them,
// Step while playing, Pause and resume, the timer period and the frame shown for a time.
#include <gtest/gtest.h>

#include "shell/transport.h"
#include "project/project_options.h"
#include "simulation/simulation_world.h"

using namespace nimbrel;

namespace {

struct Hooks : CTransport::Hooks {
    bool acceptRecording = true;
    int begins = 0, frames = 0, ends = 0, redraws = 0;
    bool BeginRecording() override { ++begins; return acceptRecording; }
    void RecordFrame() override { ++frames; }
    void EndRecording() override { ++ends; }
    void RedrawPreview() override { ++redraws; }
};

class TransportTest : public ::testing::Test {
protected:
    TransportTest() { transport.SetTimer(&clock); }

    // Lets the frame timer run long enough for `frames` ticks.
    void RunTicks(int frames) { clock.Advance(static_cast<uint64_t>(frames) * transport.TimerPeriod()); }

    CSimulationWorld world;
    CProjectOptions options;
    Hooks hooks;
    CManualTimerClock clock;  // outlives the transport, which stops its timer at the end
    CTransport transport{world, options, hooks};
};

}  // namespace

TEST_F(TransportTest, StopFrameZeroNeverStops)
{
    transport.ResetSimulation();
    transport.ClickPlay();
    RunTicks(200);
    EXPECT_TRUE(transport.Playing());
    EXPECT_EQ(transport.CurrentFrame(), 200);
    EXPECT_EQ(transport.FrameText(), "200");
}

TEST_F(TransportTest, StartAndStopEqualStopsAtOnceWithoutAdvancing)
{
    options.startFrame = 10;
    options.stopFrame = 10;
    transport.ResetSimulation();
    transport.ClickRecord();
    transport.ClickPlay();
    RunTicks(5);
    EXPECT_FALSE(transport.Playing());
    EXPECT_EQ(hooks.frames, 0);
    EXPECT_EQ(transport.CurrentFrame(), 10);
    EXPECT_EQ(transport.TimeText(), "0.33 s");
}

TEST_F(TransportTest, RecordsTheFramesBeforeTheStopFrameAndStopsShowingIt)
{
    options.stopFrame = 3;
    EXPECT_EQ(transport.TimeText(), "n/a");
    transport.ResetSimulation();
    transport.ClickRecord();
    ASSERT_TRUE(transport.RecordPushed());
    transport.ClickPlay();
    RunTicks(10);
    EXPECT_EQ(hooks.frames, 3);
    EXPECT_FALSE(transport.Playing());
    EXPECT_TRUE(transport.RecordPushed());  // recording stays on at the stop frame
    EXPECT_EQ(transport.FrameText(), "3");
    EXPECT_EQ(transport.TimeText(), "0.10 s");

    // A reset ends the recording and releases the button.
    transport.ResetSimulation();
    EXPECT_EQ(hooks.ends, 1);
    EXPECT_FALSE(transport.RecordPushed());
    EXPECT_EQ(transport.FrameText(), "0");
}

TEST_F(TransportTest, RefusedRecordingLeavesTheButtonReleased)
{
    hooks.acceptRecording = false;
    transport.ClickRecord();
    EXPECT_FALSE(transport.RecordPushed());
    transport.ClickStep();
    EXPECT_EQ(hooks.frames, 0);
    EXPECT_EQ(hooks.ends, 0);
}

TEST_F(TransportTest, StepWhilePlayingStopsAndAdvancesOneFrame)
{
    transport.ClickPlay();
    RunTicks(2);
    ASSERT_EQ(transport.CurrentFrame(), 2);
    transport.ClickStep();
    EXPECT_FALSE(transport.Playing());
    EXPECT_FALSE(transport.StepPushed());
    EXPECT_EQ(transport.CurrentFrame(), 3);
    RunTicks(5);
    EXPECT_EQ(transport.CurrentFrame(), 3);
}

TEST_F(TransportTest, ResumeRestartsOnlyWhatPauseStopped)
{
    transport.ClickPause();  // nothing plays
    EXPECT_FALSE(transport.WasPlaying());
    transport.ResumePlayback();
    EXPECT_FALSE(transport.Playing());

    transport.ClickPlay();
    transport.ClickPause();
    EXPECT_TRUE(transport.WasPlaying());
    transport.ResumePlayback();
    EXPECT_TRUE(transport.Playing());
}

TEST_F(TransportTest, PreviewSwitchSkipsRedrawsOfFrames)
{
    transport.SetPreviewOn(false);
    const int before = hooks.redraws;
    transport.ClickStep();
    EXPECT_EQ(hooks.redraws, before);
    transport.ResetSimulation();  // a reset always redraws
    EXPECT_EQ(hooks.redraws, before + 1);
}

TEST_F(TransportTest, TimerPeriodAndFrameShown)
{
    struct Case {
        double fps;
        unsigned period;
    };
    for (const Case c : {Case{30.0, 33}, Case{24.0, 41}, Case{25.0, 40}, Case{5000.0, 1}}) {
        ASSERT_TRUE(transport.SetFramesPerSecond(c.fps));
        EXPECT_EQ(transport.TimerPeriod(), c.period) << c.fps;
    }
    EXPECT_FALSE(transport.SetFramesPerSecond(0.0));

    ASSERT_TRUE(transport.SetFramesPerSecond(30.0));
    transport.ClickPlay();
    EXPECT_EQ(clock.Period(CTransport::kFrameTimerId), 33u);
    struct Shown {
        double time;
        int frame;
    };
    for (const Shown s : {Shown{0.0166, 0}, Shown{0.0167, 1}, Shown{-1.0 / 3.0, -10}}) {
        world.SetTimeWithoutReset(s.time);
        EXPECT_EQ(transport.CurrentFrame(), s.frame) << s.time;
    }
    world.SetTimeWithoutReset(12.5);
    transport.ShowTime();
    EXPECT_EQ(transport.TimeText(), "12.50 s");
    EXPECT_EQ(transport.FrameText(), "375");
}

TEST_F(TransportTest, OtherTimersAreNotHandled)
{
    EXPECT_FALSE(transport.OnTimer(7));
    EXPECT_TRUE(transport.OnTimer(CTransport::kFrameTimerId));
    EXPECT_EQ(transport.CurrentFrame(), 1);
}
