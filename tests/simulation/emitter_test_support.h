// Helpers shared by the emitter tests: sizing a set and counting births step by step.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "particles/particle_set.h"
#include "simulation/fountain_emitter.h"

namespace nimbrel::test_support {

inline void Fill(CParticleSet& set, size_t count) { ASSERT_TRUE(set.SetCapacity(count)); }

// Steps an emitter through `steps` updates of `dt` and returns the births of each.
inline std::vector<int> BirthsPerStep(CRateEmitter& emitter, CParticleSet& set, double dt, int steps)
{
    std::vector<int> out;
    double t = emitter.Time();
    for (int i = 0; i < steps; ++i) {
        const uint32_t before = set.AliveList().count;
        t += dt;
        emitter.Update(t);
        emitter.ApplyToSet(set);
        out.push_back(static_cast<int>(set.AliveList().count - before));
    }
    return out;
}

}  // namespace nimbrel::test_support
