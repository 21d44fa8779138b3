// Cost of a frame advance: the world with only the integrator against a plain loop that
// does the same arithmetic over the same records. Both report nanoseconds per particle and
// substep.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench_support.h"
#include "particles/particle_set.h"

using namespace nimbrel;
using namespace nimbrel::bench;

namespace {

void FillAlive(CParticleSet& set)
{
    Particle* r = set.Records();
    for (uint32_t i = 0; i < set.Capacity(); ++i) {
        r[i].birthTime = 0.0f;
        r[i].position = {0.001 * i, 1.0, -0.5};
        r[i].velocity = {1.0, 2.0 + 0.0001 * i, 0.5};
        r[i].acceleration = {0.0, -9.81, 0.0};
    }
    set.RebuildLists();
}

void BM_WorldAdvanceIntegratorOnly(benchmark::State& state) { IntegratorOnlyAdvance(state, FillAlive); }

void BM_PlainLoop(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    CParticleSet set;
    if (!set.SetCapacity(n)) {
        state.SkipWithError("allocation failed");
        return;
    }
    FillAlive(set);
    Particle* const r = set.Records();
    const double h = kFrame / kSubsteps;
    double dt = h;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (uint32_t step = 0; step < kSubsteps; ++step) {
            benchmark::DoNotOptimize(dt);
            for (uint32_t i = 0; i < n; ++i) {
                Particle& p = r[i];
                p.previousPosition = p.position;
                p.velocity += p.acceleration * dt;
                p.position += p.velocity * dt;
                p.acceleration = Vector3D();
            }
        }
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    ReportPerParticleSubstep(state, n, Clock::now() - start);
}

}  // namespace

BENCHMARK(BM_WorldAdvanceIntegratorOnly)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
