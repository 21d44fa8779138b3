// Cost of a frame advance with the whole controller stack on one group (fountain, gravity,
// turbulent wind, a collision box as a floor that the particles keep hitting, death by age,
// the shader with collision shading), beside the world with only the integrator, on one
// thread and on all of the machine's. Each reports milliseconds per substep and nanoseconds
// per particle and substep; the 10^3 to 10^6 series gives the slope (the per-particle
// coefficient of a linear fit). BM_WholeStackPerActor walks the stack actor by actor, as the
// actors' own ApplyToConnected do, and times each actor: where a substep's time goes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <numbers>
#include <string>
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
#include "simulation/parallel_for.h"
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

// The stack on one group of `n` particles, 30 frames in so that the particles rest on the
// floor.
struct Stack {
    CSimulationWorld world;
    CParticleGroup group;
    CFountainEmitterItem fountain;
    CGravity gravity;
    CWind wind;
    CCollisionDetection floor;
    CDeathWish death;
    CParticleShader shader;
    std::vector<CProjectItem*> items{&fountain, &gravity, &wind, &floor, &death, &shader};

    bool Build(uint32_t n, unsigned threads, bool turbulence)
    {
        SetUnitRandomSeed(1);
        world.SetSubsteps(kSubsteps);
        world.SetThreadCount(threads);
        group.SetRequestedCount(n);
        group.Apply(0.0);
        if (group.Particles().Capacity() != n) return false;
        world.AddSet(group.Particles());
        fountain.Rotation() = {0.0, -std::numbers::pi / 2, 0.0};
        wind.SetOrientation({std::numbers::pi / 2, 0.0, 0.0});
        wind.Field().SetForwardStrength(0.5);
        wind.Field().SetTurbulence(turbulence ? 2.0 : 0.0);
        floor.SetPosition({0.0, -1.0, 0.0});
        floor.SetSize({100.0, 1.0, 100.0});  // top face at y = 0
        floor.Box().SetAvoidTime(0.05);
        death.Actor().SetDeathValue(1e9);  // tested every substep, never met: the count stays
        shader.Path().Insert(2.0, PackColour(0, 0, 255, 128));
        shader.Path().RecomputeSegments();
        for (CProjectItem* item : items) {
            group.Connect(*item, true);
            item->Connect(group, true);
            for (CSimulationActor* actor : item->Actors()) world.AddActor(*actor);
            item->Apply(0.0);
        }
        world.SetTime(0.0);
        FillAlive(group.Particles());
        for (int frame = 0; frame < 30; ++frame) world.Advance(kFrame);
        return true;
    }
    ~Stack()
    {
        for (CProjectItem* item : items) item->DisconnectAll();
    }
};

const char* KindName(PassKind kind)
{
    switch (kind) {
    case PassKind::kIntegrator: return "integrator";
    case PassKind::kEmitter: return "fountain";
    case PassKind::kDeath: return "death_wish";
    case PassKind::kGravity: return "gravity";
    case PassKind::kWind: return "wind";
    case PassKind::kCollision: return "collision";
    case PassKind::kColourByVariable: return "shader_colour";
    case PassKind::kCollisionShading: return "shader_collision_fade";
    default: return "other";
    }
}

unsigned Threads(const benchmark::State& state) { return static_cast<unsigned>(state.range(1)); }

void BM_WholeStack(benchmark::State& state, bool turbulence)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    Stack stack;
    if (!stack.Build(n, Threads(state), turbulence)) {
        state.SkipWithError("allocation failed");
        return;
    }
    TimeAdvance(state, stack.world, stack.group.Particles());
    state.SetComplexityN(n);
}

void BM_WholeStackAdvance(benchmark::State& state) { BM_WholeStack(state, true); }
void BM_WholeStackNoTurbulence(benchmark::State& state) { BM_WholeStack(state, false); }

void BM_IntegratorOnlyAdvance(benchmark::State& state)
{
    SetUnitRandomSeed(1);
    IntegratorOnlyAdvance(state, FillAlive, Threads(state));
}

// The fused stack with one item cut off from the group after the warm-up: what that item adds
// to a substep, in nanoseconds per particle (the whole stack's figure minus this one).
void BM_WholeStackWithout(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    Stack stack;
    if (!stack.Build(n, 1, true)) {
        state.SkipWithError("allocation failed");
        return;
    }
    CProjectItem* item = stack.items[static_cast<size_t>(state.range(1))];
    item->Connect(stack.group, false);
    stack.group.Connect(*item, false);
    state.SetLabel(KindName(item->Actors().front()->Kind()));
    TimeAdvance(state, stack.world, stack.group.Particles());
}

// The stack actor by actor; each actor's share in nanoseconds per particle and substep.
void BM_WholeStackPerActor(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    Stack stack;
    if (!stack.Build(n, 1, true)) {
        state.SkipWithError("allocation failed");
        return;
    }
    CSimulationWorld& world = stack.world;
    std::vector<std::pair<std::string, Clock::duration>> shares;
    for (const auto& entry : world.Actors()) shares.emplace_back(KindName(entry.object->Kind()), Clock::duration::zero());
    const double h = kFrame / kSubsteps;
    double time = world.Time();
    for (auto _ : state) {
        for (uint32_t step = 0; step < kSubsteps; ++step) {
            time += h;
            size_t i = 0;
            for (const auto& entry : world.Actors()) {
                const Clock::time_point start = Clock::now();
                entry.object->Update(time);
                entry.object->ApplyToConnected();
                shares[i++].second += Clock::now() - start;
            }
        }
        world.SetTimeWithoutReset(time);
        world.RecyclingActor().Update(time);
        world.RecyclingActor().ApplyToConnected();
    }
    const double work = static_cast<double>(n) * kSubsteps * static_cast<double>(state.iterations());
    for (const auto& [name, spent] : shares)
        state.counters[name] += std::chrono::duration<double, std::nano>(spent).count() / work;
}

void Sizes(benchmark::internal::Benchmark* b, bool allThreads)
{
    b->ArgNames({"particles", "threads"});
    for (int64_t n : {1'000, 10'000, 100'000, 1'000'000}) b->Args({n, 1});
    if (allThreads)
        for (int64_t n : {100'000, 1'000'000}) b->Args({n, static_cast<int64_t>(MachineThreadCount())});
}

}  // namespace

BENCHMARK(BM_IntegratorOnlyAdvance)
    ->Apply([](auto* b) { Sizes(b, true); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeStackAdvance)
    ->Apply([](auto* b) { Sizes(b, false); })
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeStackAdvance)
    ->ArgNames({"particles", "threads"})
    ->Args({100'000, static_cast<int64_t>(MachineThreadCount())})
    ->Args({1'000'000, 2})
    ->Args({1'000'000, 4})
    ->Args({1'000'000, 8})
    ->Args({1'000'000, static_cast<int64_t>(MachineThreadCount())})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeStackNoTurbulence)
    ->ArgNames({"particles", "threads"})
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Args({1'000'000, static_cast<int64_t>(MachineThreadCount())})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeStackWithout)
    ->ArgNames({"particles", "item"})
    ->ArgsProduct({{1'000'000}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeStackPerActor)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
