// The whole controller stack through the project items on one particle group: a fountain
// shooting up at a collision box, gravity, turbulent wind, death by age and the shader with
// collision shading, connected as the editor connects them, run for 90 frames in 4 substeps
// without allocating. A probe that runs last in every substep checks what the step left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "editor/collision_item.h"
#include "editor/death_wish_item.h"
#include "editor/fountain_emitter_item.h"
#include "editor/gravity_item.h"
#include "editor/particle_group_item.h"
#include "editor/particle_shader_item.h"
#include "editor/wind_item.h"
#include "particles/unit_random.h"
#include "simulation/simulation_world.h"
#include "simulation/whole_stack_probe.h"
#include "support/allocation_counter.h"

using namespace nimbrel;
using namespace nimbrel::test_support;


TEST(WholeStack, NinetyFramesStayFiniteOutsideTheBoxAndDieAndColourOnTime)
{
    SetUnitRandomSeed(1);
    CSimulationWorld world;
    world.SetSubsteps(kSubsteps);

    CParticleGroup group;
    group.SetRequestedCount(3000);
    group.Apply(0.0);
    world.AddSet(group.Particles());

    CFountainEmitterItem fountain;
    fountain.Rotation() = {0.0, -std::numbers::pi / 2, 0.0};  // shoots up (+y)
    fountain.Parameters().birthRate = 1500.0;
    fountain.Parameters().minSpeed = 6.0;
    fountain.Parameters().maxSpeed = 8.0;

    CGravity gravity;
    CWind wind;
    wind.SetOrientation({std::numbers::pi / 2, 0.0, 0.0});  // blows along +x
    wind.Field().SetForwardStrength(0.5);
    wind.Field().SetTurbulence(2.0);

    CCollisionDetection collision;
    collision.SetPosition({0.0, 2.0, 0.0});
    collision.SetSize({2.0, 0.25, 2.0});  // its bottom face at y = 1.75
    collision.Box().SetAvoidTime(0.05);

    CDeathWish death;
    death.Actor().SetMethod(kDeathByAge);
    death.Actor().SetDeathValue(kDeathAge);

    CParticleShader shader;
    shader.Path().Clear();
    shader.Path().Insert(0.0, PackColour(255, 255, 255, 255));
    shader.Path().Insert(kDeathAge, PackColour(0, 0, 255, 128));
    shader.Path().RecomputeSegments();
    shader.Shading().SetDuration(kFadeDuration);
    ASSERT_TRUE(shader.CollisionShadingOn());

    std::vector<CProjectItem*> items{&fountain, &gravity, &wind, &collision, &death, &shader};
    for (CProjectItem* item : items) {
        group.Connect(*item, true);
        item->Connect(group, true);
        for (CSimulationActor* actor : item->Actors()) world.AddActor(*actor);
        item->Apply(0.0);
    }
    Probe probe(collision.Box(), shader.Path(), group.Particles().Capacity());
    probe.AddAffectedSet(group.Particles());
    world.AddActor(probe);

    world.SetTime(0.0);
    const long allocations = test::AllocationCount();
    test::CountAllocations(true);
    for (int frame = 0; frame < 90; ++frame) world.Advance(kFrame);
    test::CountAllocations(false);
    EXPECT_EQ(test::AllocationCount(), allocations) << "the steps allocate nothing";

    ExpectHealthyStack(probe);

    for (CProjectItem* item : items) item->DisconnectAll();
    world.RemoveSet(group.Particles());
}
