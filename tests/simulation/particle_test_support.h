// Helpers shared by the actor tests: particles brought to life by hand.
#pragma once

#include <cstdint>

#include "particles/particle_set.h"

namespace nimbrel::test_support {

// Gives record `index` birth at `birthTime` at `position` (the set's lists are not rebuilt).
inline Particle& Bear(CParticleSet& set, uint32_t index, float birthTime, const Vector3D& position = {})
{
    Particle& p = set.Records()[index];
    p.birthTime = birthTime;
    p.deathTime = kTimeNotSet;
    p.position = position;
    p.previousPosition = position;
    return p;
}

}  // namespace nimbrel::test_support
