// The host clock: an actor riding on a host item asks for the item's place at the time of the
// frame and substep, (frame + j / substeps) / rate from the start frame, while the world's own
// time stays the running sum of its substeps; an item keyed exactly on a frame is found there.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/layout/scene_reader.h"
#include "platform/layout/stand_in_host.h"
#include "simulation/positioned_actor.h"
#include "simulation/simulation_world.h"

using namespace nimbrel;

namespace {

class RidingActor : public CPositionedActor {
public:
    void ApplyToParticle(Particle&) override {}
};

class HostClockTest : public ::testing::Test {
protected:
    void SetUp() override { host.Install(); }
    void TearDown() override
    {
        host.Uninstall();
        SetHostFrameRate(30.0);
        ClearHostFrame();
    }

    void UseRate(double fps)
    {
        host.SetFrameRate(fps);
        SetHostFrameRate(fps);
    }

    CStandInHost host;
};

// The times of the twelve queries of one evaluation: four each at now, before, after.
void ExpectEvaluationAt(const std::vector<CStandInHost::ParamCall>& log, size_t& at, double now, double before, double after)
{
    ASSERT_LE(at + 12, log.size());
    for (int i = 0; i < 12; ++i) {
        const double expected = i < 4 ? now : i < 8 ? before : after;
        EXPECT_EQ(log[at + i].time, expected) << "query " << i;
    }
    at += 12;
}

TEST_F(HostClockTest, QueriesAtTheFrameAndSubstepTimes)
{
    struct Case {
        double fps;
        uint32_t substeps;
        int start;
    };
    const Case cases[] = {{30, 1, 0}, {30, 4, 0}, {30, 3, 7}, {25, 2, -3}, {29.97, 5, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.substeps) + " substeps from " +
                     std::to_string(c.start));
        UseRate(c.fps);
        const HostItemID parent = host.AddItem(NB_ITEM_OBJECT, "Parent");
        RidingActor actor;
        actor.SetParent(parent);
        CSimulationWorld world;
        world.SetThreadCount(1);
        world.SetSubsteps(c.substeps);
        world.AddActor(actor);
        host.ClearParamLog();
        host.SetParamLogging(true);

        const double startTime = c.start / c.fps;
        world.SetTime(startTime);
        double running = startTime;
        const double h = (1.0 / c.fps) / c.substeps;
        const std::vector<CStandInHost::ParamCall>& log = host.ParamLog();
        size_t at = 0;
        ExpectEvaluationAt(log, at, c.start / c.fps, (c.start - 0.5) / c.fps, (c.start + 0.5) / c.fps);
        int drifted = 0;
        for (int frame = c.start; frame < c.start + 120; ++frame) {
            world.Advance(1.0 / c.fps);
            for (uint32_t j = 1; j <= c.substeps; ++j) {
                running = running + h;
                const double f = frame + static_cast<double>(j) / c.substeps;
                ExpectEvaluationAt(log, at, f / c.fps, (f - 0.5) / c.fps, (f + 0.5) / c.fps);
                if (running != f / c.fps) ++drifted;
            }
            // The world keeps its own running sum.
            EXPECT_EQ(world.Time(), running);
        }
        EXPECT_GT(drifted, 0);  // otherwise the case shows nothing
        // An item that re-applies itself at the world's time after the frame asks at the
        // frame's time too.
        host.ClearParamLog();
        actor.Update(world.Time());
        at = 0;
        const double last = c.start + 120;
        ExpectEvaluationAt(log, at, last / c.fps, (last - 0.5) / c.fps, (last + 0.5) / c.fps);
        host.SetParamLogging(false);
    }
}

TEST_F(HostClockTest, StepsThatAreNoFramesAskAtTheRunningTime)
{
    UseRate(30);
    RidingActor actor;
    actor.SetParent(host.AddItem(NB_ITEM_OBJECT, "Parent"));
    CSimulationWorld world;
    world.SetThreadCount(1);
    world.AddActor(actor);
    host.SetParamLogging(true);
    const std::vector<CStandInHost::ParamCall>& log = host.ParamLog();
    const double h = HostHalfFrame();
    for (double start : {0.0, 0.0123}) {
        SCOPED_TRACE(start);
        world.SetTime(start);
        double running = start;
        for (int i = 0; i < 5; ++i) {
            // A tenth of a second is three frames at 30 fps, and 0.0123 s is on no frame.
            host.ClearParamLog();
            world.Advance(0.1);
            running = running + 0.1;
            size_t at = 0;
            ExpectEvaluationAt(log, at, running, running - h, running + h);
        }
    }

    // Frames counted at one rate say nothing of the time at another.
    world.SetTime(0.0);
    double running = 0.0;
    for (int i = 0; i < 3; ++i) {
        world.Advance(1.0 / 30.0);
        running = running + 1.0 / 30.0;
    }
    UseRate(25);
    host.ClearParamLog();
    world.Advance(1.0 / 25.0);
    running = running + 1.0 / 25.0;
    size_t at = 0;
    ExpectEvaluationAt(log, at, running, running - HostHalfFrame(), running + HostHalfFrame());
}

TEST_F(HostClockTest, AWorldLeftAtItsFirstTimeCountsFromFrameZero)
{
    UseRate(30);
    RidingActor actor;
    actor.SetParent(host.AddItem(NB_ITEM_OBJECT, "Parent"));
    CSimulationWorld world;
    world.SetThreadCount(1);
    world.AddActor(actor);
    host.SetParamLogging(true);
    const std::vector<CStandInHost::ParamCall>& log = host.ParamLog();
    for (int frame = 1; frame <= 40; ++frame) {
        host.ClearParamLog();
        world.Advance(1.0 / 30.0);
        size_t at = 0;
        ExpectEvaluationAt(log, at, frame / 30.0, (frame - 0.5) / 30.0, (frame + 0.5) / 30.0);
    }
}

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

TEST_F(HostClockTest, AnItemKeyedOnAFrameIsFoundThere)
{
    // At 30 fps the running sum makes frame 39 1.3000000000000007 s and frame 89
    // 2.966666666666666 s. "Reset" keeps x = 1 at its last key, 1.3 s, then drops to 0;
    // "Stepped" jumps to 7 at its key on frame 89.
    const std::string text = "LWSC\n3\nFramesPerSecond 30\n"
                             "AddNullObject Reset\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n 2\n"
                             " Key 0 0 3 0 0 0 0 0 0\n Key 1 1.3 3 0 0 0 0 0 0\n Behaviors 1 0\n}\n"
                             "AddNullObject Stepped\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n 2\n"
                             " Key 0 0 3 0 0 0 0 0 0\n Key 7 " + Number(89.0 / 30.0) + " 4 0 0 0 0 0 0\n Behaviors 1 1\n}\n";
    std::istringstream in(text);
    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(ReadScene(in, "clock.lws", scene, error)) << error;
    UseRate(30);
    const std::vector<HostItemID> ids = FillStandInHost(scene, host);
    RidingActor onReset, onStepped;
    onReset.SetParent(ids[0]);
    onStepped.SetParent(ids[1]);
    for (uint32_t substeps : {1u, 3u}) {
        SCOPED_TRACE(substeps);
        CSimulationWorld world;
        world.SetSubsteps(substeps);
        world.AddActor(onReset);
        world.AddActor(onStepped);
        struct Expected {
            int frame;
            const RidingActor* actor;
            double x;
        };
        const Expected expected[] = {{39, &onReset, 1.0}, {40, &onReset, 0.0}, {88, &onStepped, 0.0}, {89, &onStepped, 7.0}};
        world.SetTime(0.0);
        for (int frame = 1; frame <= 90; ++frame) {
            world.Advance(1.0 / 30.0);
            for (const Expected& e : expected) {
                if (e.frame == frame) {
                    EXPECT_EQ(e.actor->WorldPosition().x, e.x) << "frame " << frame;
                }
            }
        }
        if (substeps == 1) {
            // The drift this guards against is there.
            double running = 0.0;
            for (int i = 0; i < 39; ++i) running = running + 1.0 / 30.0;
            EXPECT_GT(running, 1.3);
        }
    }
}

}  // namespace
