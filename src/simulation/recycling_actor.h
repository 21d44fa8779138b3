// CRecyclingActor: the world's end-of-frame pass that returns the dead particles of
// recycling sets to the unborn pool. Not in the actor list; the world runs it itself after
// the last substep of every frame.
#pragma once

#include "simulation/simulation_actor.h"

namespace nimbrel {

class CRecyclingActor final : public CPlainActor {
public:
    void ApplyToSet(CParticleSet& set) override;
};

}  // namespace nimbrel
