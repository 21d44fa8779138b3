// The whole controller stack on the actors alone: a fountain emitter shooting up at a
// collision box, gravity, turbulent wind, death by age and colouring with collision shading on
// one recycling particle set, run for 90 frames in 4 substeps without allocating. A probe that
// runs last in every substep checks what the step left.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "geometry/rotation.h"
#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "simulation/collision.h"
#include "simulation/death_wish.h"
#include "simulation/fountain_emitter.h"
#include "simulation/gravity.h"
#include "simulation/particle_shader.h"
#include "simulation/simulation_world.h"
#include "simulation/whole_stack_probe.h"
#include "simulation/wind.h"
#include "support/allocation_counter.h"

using namespace nimbrel;
using namespace nimbrel::test_support;

TEST(WholeStack, ActorsAloneStayFiniteOutsideTheBoxAndDieAndColourOnTime)
{
    SetUnitRandomSeed(1);
    CSimulationWorld world;
    world.SetSubsteps(kSubsteps);

    CParticleSet set;
    set.SetRecycle(true);
    ASSERT_TRUE(set.SetCapacity(3000));
    world.AddSet(set);

    CFountainEmitter fountain;
    fountain.SetLocalRotation(QuaternionFromHPB({0.0, -std::numbers::pi / 2, 0.0}));  // shoots up (+y)
    fountain.Parameters().birthRate = 1500.0;
    fountain.Parameters().minSpeed = 6.0;
    fountain.Parameters().maxSpeed = 8.0;

    CGravityActor gravity;
    gravity.SetLocalRotation(QuaternionFromHPB({0.0, std::numbers::pi / 2, 0.0}));  // pulls down

    CWindField wind;
    wind.SetLocalRotation(QuaternionFromHPB({std::numbers::pi / 2, 0.0, 0.0}));  // blows along +x
    wind.SetForwardStrength(0.5);
    wind.SetTurbulence(2.0);

    CCollisionBox box;
    box.SetLocalPosition({0.0, 2.0, 0.0});
    box.SetLocalSize({2.0, 0.25, 2.0});  // its bottom face at y = 1.75
    box.SetAvoidTime(0.05);

    CDeathActor death;
    death.SetMethod(kDeathByAge);
    death.SetDeathValue(kDeathAge);

    CColorByVariable colouring;
    colouring.Path().Clear();
    colouring.Path().Insert(0.0, PackColour(255, 255, 255, 255));
    colouring.Path().Insert(kDeathAge, PackColour(0, 0, 255, 128));
    colouring.Path().RecomputeSegments();
    CCollisionShading shading;
    shading.SetDuration(kFadeDuration);

    std::vector<CSimulationActor*> actors{&fountain, &gravity, &wind, &box, &death, &colouring, &shading};
    for (CSimulationActor* actor : actors) {
        actor->AddAffectedSet(set);
        world.AddActor(*actor);
        actor->Update(0.0);
    }
    Probe probe(box, colouring.Path(), set.Capacity());
    probe.AddAffectedSet(set);
    world.AddActor(probe);

    world.SetTime(0.0);
    const long allocations = test::AllocationCount();
    test::CountAllocations(true);
    for (int frame = 0; frame < 90; ++frame) world.Advance(kFrame);
    test::CountAllocations(false);
    EXPECT_EQ(test::AllocationCount(), allocations) << "the steps allocate nothing";

    ExpectHealthyStack(probe);
    world.RemoveSet(set);
}
