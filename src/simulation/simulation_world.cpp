// Simulation world: actor order, set registration, frame advance and time reset.
#include "simulation/simulation_world.h"

#include <algorithm>
#include <new>

#include "particles/particle_set.h"
#include "simulation/parallel_for.h"

namespace nimbrel {

CSimulationWorld::CSimulationWorld()
{
    AddActor(integrator_);
    SetThreadCount(0);
}

unsigned CSimulationWorld::SetThreadCount(unsigned threads)
{
    if (threads == 0) threads = MachineThreadCount();
    threads_ = std::min(threads, CThreadPool::Shared().Reserve(threads));
    SetProgramThreadCount(threads_);
    return threads_;
}

CSimulationWorld::~CSimulationWorld() = default;

bool CSimulationWorld::AddActor(CSimulationActor& actor)
{
    try {
        actors_.Insert(&actor, "", actor.Priority());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CSimulationWorld::RemoveActor(const CSimulationActor& actor)
{
    if (&actor == &integrator_) return;
    actors_.Remove(&actor);
}

CSimulationWorld::ActorEntry* CSimulationWorld::Find(const CSimulationActor& actor) const
{
    return actors_.FindByObject(&actor);
}

bool CSimulationWorld::AddSet(CParticleSet& set)
{
    if (std::find(sets_.begin(), sets_.end(), &set) != sets_.end()) return false;
    try {
        sets_.push_back(&set);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!integrator_.AddAffectedSet(set) || !recycling_.AddAffectedSet(set)) {
        // Leave no half registration behind.
        RemoveSet(set);
        return false;
    }
    return true;
}

void CSimulationWorld::RemoveSet(const CParticleSet& set)
{
    sets_.erase(std::remove(sets_.begin(), sets_.end(), &set), sets_.end());
    for (auto& entry : actors_) entry.object->RemoveAffectedSet(set);
    integrator_.RemoveAffectedSet(set);
    recycling_.RemoveAffectedSet(set);
}

void CSimulationWorld::Advance(double frameDuration)
{
    if (substeps_ > 0) {
        const double h = frameDuration / static_cast<double>(substeps_);
        for (uint32_t step = 0; step < substeps_; ++step) {
            time_ = time_ + h;
            fused_.RunSubstep(actors_, time_, threads_);
        }
    }
    // The recycling actor's pass (RecycleDead of every set), on the substeps' threads.
    recycling_.Update(time_);
    for (CParticleSet* set : recycling_.AffectedSets()) fused_.Recycle(*set, threads_);
}

void CSimulationWorld::SetTime(double time)
{
    time_ = time;
    for (CParticleSet* set : sets_) set->ResetAll();
    for (auto& entry : actors_) entry.object->Reset(time);
    recycling_.Reset(time);
}

}  // namespace nimbrel
