// CFusedPass: runs one substep of the simulation world's actor list. Consecutive actors of
// the kinds that act on each particle by itself (integrator, emitters, death wish, gravity,
// wind, collision, shader) run together: for each set, one walk in index order applies each
// of them to a particle in turn, and the walk is split into contiguous ranges across
// threads. The result is bit for bit that of running each actor's Update and
// ApplyToConnected in turn:
// - the state lists run in index order, so "alive list, then dying list" is an index-order
//   walk that tests the list each particle is in;
// - emitters give birth first (they touch only unborn particles, which the actors before
//   them leave alone) and their list rebuild becomes a per-particle step; their births are
//   shared among threads too, since each birth draws the same count of numbers;
// - every actor that draws random numbers gets, for each range, the seed the one sequence
//   has at that range's first draw (counted beforehand), in the order of the actor list:
//   the actor's sets in turn, within a set the alive list, then the dying list;
//   where one stage draws, and only for alive particles, the ranges publish their counts
//   as they go, and a wind whose push needs only its falloff even draws its numbers after
//   the walk of its range, so the walk itself is the count;
// - the death wish's link check, which reads other particles, runs as its own walk after
//   the others, and only when a living particle has a link;
// - an actor that touches no particle (a camera) does not part a group: its Update runs in
//   its place among the others' Updates, ahead of the walk.
// The plan asks each actor for its profile (PassProfile: whether it draws, whether its draws
// depend on the moves, whether it sees the dying list, whether it kills, whether it reads the
// forces) and only combines the answers; the kinds themselves are named only where their per-particle steps are run.
#pragma once

#include <cstdint>
#include <memory>

#include "containers/named_list.h"
#include "simulation/simulation_actor.h"

namespace nimbrel {

class CParticleSet;

// What the last substep did, for the benchmarks: the walks over records (the counts of draws
// made beforehand included), and the births with their time.
struct PassCounts {
    uint32_t walks = 0;
    uint32_t births = 0;
    double birthSeconds = 0.0;
};

class CFusedPass {
public:
    using ActorList = CNamedList<CSimulationActor>;

    CFusedPass();
    ~CFusedPass();
    CFusedPass(const CFusedPass&) = delete;
    CFusedPass& operator=(const CFusedPass&) = delete;

    // Makes room for what a substep on up to `threads` threads keeps per thread: a wind's
    // numbers drawn after the walk (about 200 KB a thread). Outside the substeps.
    void ReserveThreads(unsigned threads);
    // One substep at `time` on up to `threads` threads. Allocates nothing.
    void RunSubstep(const ActorList& actors, double time, unsigned threads);
    // The set's recycling pass (CParticleSet::RecycleDead) on up to `threads` threads, its
    // list rebuild over the records that can be dead only.
    void Recycle(CParticleSet& set, unsigned threads);
    const PassCounts& LastCounts() const { return counts_; }

private:
    struct Work;
    using Entry = ActorList::Entry;

    // The actors from `first` up to (not including) `last`, all of fused kinds.
    void RunGroup(Entry* first, Entry* last, double time, unsigned threads);

    std::unique_ptr<Work> work_;
    PassCounts counts_;
};

}  // namespace nimbrel
