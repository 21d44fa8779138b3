// Recycling actor: the set's recycling pass.
#include "simulation/recycling_actor.h"

#include "particles/particle_set.h"

namespace nimbrel {

void CRecyclingActor::ApplyToSet(CParticleSet& set) { set.RecycleDead(); }

}  // namespace nimbrel
