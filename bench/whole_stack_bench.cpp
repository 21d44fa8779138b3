// Cost of a frame advance with the whole controller stack on one group (fountain, gravity,
// turbulent wind, a collision box as a floor that the particles keep hitting, death by age,
// the shader with collision shading), beside the world with only the integrator. Both report
// nanoseconds per particle and substep.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "bench_support.h"
#include "editor/collision_item.h"
#include "editor/death_wish_item.h"
#include "editor/fountain_emitter_item.h"
#include "editor/gravity_item.h"
#include "editor/particle_group_item.h"
#include "editor/particle_shader_item.h"
#include "editor/wind_item.h"
#include "particles/unit_random.h"
#include "simulation/simulation_world.h"

using namespace nimbrel;
using namespace nimbrel::bench;

namespace {

// Every record alive, spread over a square above the floor, moving.
void FillAlive(CParticleSet& set)
{
    Particle* r = set.Records();
    for (uint32_t i = 0; i < set.Capacity(); ++i) {
        r[i].birthTime = 0.0f;
        r[i].position = {UnitRandom() * 20.0 - 10.0, UnitRandom() * 2.0, UnitRandom() * 20.0 - 10.0};
        r[i].previousPosition = r[i].position;
        r[i].velocity = {UnitRandom() - 0.5, UnitRandom() * 2.0 - 1.0, UnitRandom() - 0.5};
    }
    set.RebuildLists();
}

void BM_WholeStackAdvance(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    SetUnitRandomSeed(1);
    CSimulationWorld world;
    world.SetSubsteps(kSubsteps);
    CParticleGroup group;
    group.SetRequestedCount(n);
    group.Apply(0.0);
    if (group.Particles().Capacity() != n) {
        state.SkipWithError("allocation failed");
        return;
    }
    world.AddSet(group.Particles());

    CFountainEmitterItem fountain;
    fountain.Rotation() = {0.0, -std::numbers::pi / 2, 0.0};
    CGravity gravity;
    CWind wind;
    wind.SetOrientation({std::numbers::pi / 2, 0.0, 0.0});
    wind.Field().SetForwardStrength(0.5);
    wind.Field().SetTurbulence(2.0);
    CCollisionDetection floor;
    floor.SetPosition({0.0, -1.0, 0.0});
    floor.SetSize({100.0, 1.0, 100.0});  // top face at y = 0
    floor.Box().SetAvoidTime(0.05);
    CDeathWish death;
    death.Actor().SetDeathValue(1e9);  // tested every substep, never met: the count stays
    CParticleShader shader;
    shader.Path().Insert(2.0, PackColour(0, 0, 255, 128));
    shader.Path().RecomputeSegments();

    std::vector<CProjectItem*> items{&fountain, &gravity, &wind, &floor, &death, &shader};
    for (CProjectItem* item : items) {
        group.Connect(*item, true);
        item->Connect(group, true);
        for (CSimulationActor* actor : item->Actors()) world.AddActor(*actor);
        item->Apply(0.0);
    }
    world.SetTime(0.0);
    FillAlive(group.Particles());
    // Let the particles reach the floor, so the timed frames include resting contacts.
    for (int frame = 0; frame < 30; ++frame) world.Advance(kFrame);

    TimeAdvance(state, world, group.Particles());
    for (CProjectItem* item : items) item->DisconnectAll();
}

void BM_IntegratorOnlyAdvance(benchmark::State& state)
{
    SetUnitRandomSeed(1);
    IntegratorOnlyAdvance(state, FillAlive);
}

}  // namespace

BENCHMARK(BM_IntegratorOnlyAdvance)->Arg(100'000)->Arg(1'000'000)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeStackAdvance)->Arg(100'000)->Arg(1'000'000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
