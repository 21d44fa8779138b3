// Simulation actor: priority, affected sets and the plain base.
#include "simulation/simulation_actor.h"

#include <algorithm>
#include <new>

namespace nimbrel {

int8_t CSimulationActor::Priority() const { return kDefaultActorPriority; }

CSimulationActor::~CSimulationActor() = default;

void CSimulationActor::ApplyToConnected()
{
    for (CParticleSet* set : affectedSets_) ApplyToSet(*set);
}

bool CSimulationActor::AddAffectedSet(CParticleSet& set)
{
    if (Affects(set)) return false;
    try {
        affectedSets_.push_back(&set);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CSimulationActor::RemoveAffectedSet(const CParticleSet& set)
{
    const auto it = std::find(affectedSets_.begin(), affectedSets_.end(), &set);
    if (it == affectedSets_.end()) return false;
    affectedSets_.erase(it);
    return true;
}

bool CSimulationActor::Affects(const CParticleSet& set) const
{
    return std::find(affectedSets_.begin(), affectedSets_.end(), &set) != affectedSets_.end();
}

void CPlainActor::Update(double time) { StoreTime(time); }

void CPlainActor::Reset(double time) { StoreTime(time); }

void CPlainActor::ApplyToParticle(Particle&) {}

}  // namespace nimbrel
