// What the frame-advance benchmarks share: the frame and substeps, the timed loop over
// CSimulationWorld::Advance reported in nanoseconds per particle and substep, and the world
// with only the integrator that the other figures are compared against.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "particles/particle_set.h"
#include "simulation/simulation_world.h"

namespace nimbrel::bench {

constexpr double kFrame = 1.0 / 30.0;
constexpr uint32_t kSubsteps = 4;

using Clock = std::chrono::steady_clock;

// Wall time of the timed loop / (particles × substeps × iterations), in nanoseconds, and per
// substep in milliseconds.
inline void ReportPerParticleSubstep(benchmark::State& state, uint32_t particles, Clock::duration elapsed)
{
    const double substeps = kSubsteps * static_cast<double>(state.iterations());
    const double work = static_cast<double>(particles) * substeps;
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count();
    state.counters["ns_per_particle_substep"] = work > 0 ? ns / work : 0.0;
    state.counters["ms_per_substep"] = substeps > 0 ? ns / substeps * 1e-6 : 0.0;
}

// Times one Advance per iteration; every particle of `set` must stay alive throughout.
inline void TimeAdvance(benchmark::State& state, CSimulationWorld& world, CParticleSet& set)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        world.Advance(kFrame);
        benchmark::DoNotOptimize(set.Records());
        benchmark::ClobberMemory();
    }
    const Clock::duration elapsed = Clock::now() - start;
    if (set.AliveList().count != set.Capacity()) state.SkipWithError("particles left the alive list");
    ReportPerParticleSubstep(state, set.Capacity(), elapsed);
}

// The world with only the integrator over state.range(0) particles that `fill` makes alive,
// on `threads` threads.
template <typename Fill>
void IntegratorOnlyAdvance(benchmark::State& state, Fill fill, unsigned threads = 1)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    CParticleSet set;
    if (!set.SetCapacity(n)) {
        state.SkipWithError("allocation failed");
        return;
    }
    CSimulationWorld world;
    world.SetThreadCount(threads);
    world.AddSet(set);
    world.SetSubsteps(kSubsteps);
    world.SetTime(0.0);
    fill(set);
    TimeAdvance(state, world, set);
}

}  // namespace nimbrel::bench
