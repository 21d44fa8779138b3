// Simulation world: actor order, set registration, frame advance and time reset.
#include "simulation/simulation_world.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "particles/particle_set.h"
#include "simulation/parallel_for.h"
#include "simulation/positioned_actor.h"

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
    fused_.ReserveThreads(threads_);
    SetProgramThreadCount(threads_);
    return threads_;
}

// The host clock it set stands for this world's time only.
CSimulationWorld::~CSimulationWorld() { ClearHostFrame(); }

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
    // The host clock counts one frame for a frame of the host's rate and none for a step of
    // no time; any other step leaves the frames (the host is asked at the running time).
    // A frame counted at another rate is no frame at this one.
    const double rate = HostFrameRate();
    const double frames = frameDuration == 0.0 ? 0.0 : frameDuration == 1.0 / rate ? 1.0 : -1.0;
    if (frames < 0.0 || (frame_ != 0.0 && rate != frameRate_)) frameValid_ = false;
    frameRate_ = rate;
    if (substeps_ > 0) {
        const double h = frameDuration / static_cast<double>(substeps_);
        const double start = frame_;
        for (uint32_t step = 0; step < substeps_; ++step) {
            time_ = time_ + h;
            if (frameValid_) {
                frame_ = start + frames * (static_cast<double>(step + 1) / static_cast<double>(substeps_));
                SetHostFrame(time_, frame_);
            } else {
                ClearHostFrame();
            }
            fused_.RunSubstep(actors_, time_, threads_);
        }
    }
    // The recycling actor's pass (RecycleDead of every set), on the substeps' threads.
    recycling_.Update(time_);
    for (CParticleSet* set : recycling_.AffectedSets()) fused_.Recycle(*set, threads_);
}

void CSimulationWorld::StartHostClock(double time)
{
    frameRate_ = HostFrameRate();
    const double frame = time * frameRate_;
    const double whole = std::nearbyint(frame);
    // time = F / rate comes back to F within a rounding step or two.
    frameValid_ = std::isfinite(frame) && std::fabs(frame - whole) <= 1e-9 * std::max(1.0, std::fabs(whole));
    frame_ = frameValid_ ? whole : 0.0;
    if (frameValid_)
        SetHostFrame(time, frame_);
    else
        ClearHostFrame();
}

void CSimulationWorld::SetTimeWithoutReset(double time)
{
    time_ = time;
    StartHostClock(time);
}

void CSimulationWorld::SetTime(double time)
{
    time_ = time;
    StartHostClock(time);
    for (CParticleSet* set : sets_) set->ResetAll();
    for (auto& entry : actors_) entry.object->Reset(time);
    recycling_.Reset(time);
}

}  // namespace nimbrel
