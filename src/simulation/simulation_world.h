// CSimulationWorld: runs every listed actor in descending priority, frame by frame in equal
// substeps, with the integrator always listed and the recycling pass after each frame. It
// holds no particles: it references the particle set of every group and resets them on a
// time jump.
#pragma once

#include <cstdint>
#include <vector>

#include "containers/named_list.h"
#include "simulation/fused_pass.h"
#include "simulation/integrator.h"
#include "simulation/recycling_actor.h"
#include "simulation/simulation_actor.h"

namespace nimbrel {

class CParticleSet;

class CSimulationWorld {
public:
    using ActorList = CNamedList<CSimulationActor>;
    using ActorEntry = ActorList::Entry;

    // Lists the integrator; time 0.
    CSimulationWorld();
    CSimulationWorld(const CSimulationWorld&) = delete;
    CSimulationWorld& operator=(const CSimulationWorld&) = delete;
    ~CSimulationWorld();

    // Inserts the actor with its Priority(): behind every actor of higher or equal priority.
    // An actor already listed is moved (behind the others of its priority). Returns false
    // only when the entry cannot be allocated.
    bool AddActor(CSimulationActor& actor);
    // Removes the actor's entry; no effect when it has none. The integrator stays listed.
    void RemoveActor(const CSimulationActor& actor);
    // The actor's entry, or null.
    ActorEntry* Find(const CSimulationActor& actor) const;

    // Registers a set: the world's set list and the affected sets of the integrator and the
    // recycling actor. A set already registered is not added twice.
    bool AddSet(CParticleSet& set);
    // Unregisters a set from the world, from every listed actor and from the recycling actor.
    void RemoveSet(const CParticleSet& set);

    // One frame of frameDuration seconds in Substeps() equal substeps, then the recycling
    // pass. Allocates nothing. The result is that of every actor's Update and
    // ApplyToConnected in turn in every substep, whatever the thread count.
    void Advance(double frameDuration);
    // time := t; every registered set is reset (all unborn); every actor is reset to t.
    void SetTime(double time);

    double Time() const { return time_; }
    // Moves the clock without resetting particles or actors.
    void SetTimeWithoutReset(double time);
    uint32_t Substeps() const { return substeps_; }
    void SetSubsteps(uint32_t substeps) { substeps_ = substeps; }
    // Threads that share the walks of a substep: the machine's processor count unless set;
    // 0 sets that count again. Starts the shared pool's missing workers, so call it outside
    // the steps. Returns the count in effect (lower when threads cannot be started).
    unsigned SetThreadCount(unsigned threads);
    unsigned ThreadCount() const { return threads_; }

    // Preview grid: spacing in metres and lines on each side of the origin.
    double GridSpacing() const { return gridSpacing_; }
    void SetGridSpacing(double spacing) { gridSpacing_ = spacing; }
    uint16_t GridSize() const { return gridSize_; }
    void SetGridSize(uint16_t size) { gridSize_ = size; }

    const ActorList& Actors() const { return actors_; }
    // What the last substep's pass did.
    const PassCounts& LastPassCounts() const { return fused_.LastCounts(); }
    const std::vector<CParticleSet*>& Sets() const { return sets_; }
    CIntegrator& Integrator() { return integrator_; }
    const CIntegrator& Integrator() const { return integrator_; }
    CRecyclingActor& RecyclingActor() { return recycling_; }
    const CRecyclingActor& RecyclingActor() const { return recycling_; }

private:
    CIntegrator integrator_;
    CRecyclingActor recycling_;
    ActorList actors_;
    CFusedPass fused_;
    unsigned threads_ = 1;
    std::vector<CParticleSet*> sets_;
    // Starts the host clock at `time`: its frame when the time is a whole frame of the
    // host's rate, else no frame (the host is then asked at the running time).
    void StartHostClock(double time);

    double time_ = 0.0;
    // The frame the time stands for, counted in whole frames from the last SetTime and in
    // substeps within a frame (see SetHostFrame), at the host's rate frameRate_; time 0 is
    // frame 0 at any rate.
    bool frameValid_ = true;
    double frame_ = 0.0;
    double frameRate_ = 0.0;
    uint32_t substeps_ = 1;
    double gridSpacing_ = 1.0;
    uint16_t gridSize_ = 5;
};

}  // namespace nimbrel
