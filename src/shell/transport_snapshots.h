// CSnapshotStore: copies of the whole simulation state (every registered set's records, every
// listed actor's carried state, the world's time and the random source) taken at frames while
// they are simulated, within a memory bound (the oldest go first), so that the transport can
// go back to a frame by putting back the nearest copy before it and simulating forward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "particles/particle.h"
#include "simulation/simulation_actor.h"

namespace nimbrel {

class CParticleSet;
class CSimulationWorld;

class CSnapshotStore {
public:
    // One frame's copy of the simulation.
    struct SetCopy {
        const CParticleSet* set;
        uint32_t capacity;
        std::unique_ptr<Particle[]> records;
    };
    struct ActorCopy {
        const CSimulationActor* actor;
        ActorState state;
    };
    struct Snapshot {
        int32_t frame = 0;
        double time = 0.0;
        uint32_t seed = 0;
        std::vector<SetCopy> sets;
        std::vector<ActorCopy> actors;
        size_t bytes = 0;
    };

    static constexpr size_t kDefaultBudget = size_t{512} << 20;  // 512 MiB
    static constexpr int32_t kDefaultInterval = 5;               // frames between snapshots

    // Most bytes the copies of particle records may take; a smaller bound drops the oldest.
    void SetBudget(size_t bytes);
    size_t Budget() const { return budget_; }
    // A snapshot every `frames` frames counted from the start frame (at least 1).
    void SetInterval(int32_t frames) { interval_ = frames < 1 ? 1 : frames; }
    int32_t Interval() const { return interval_; }

    // Whether a snapshot is due at this frame (a multiple of the interval past the start, and
    // none kept for it yet).
    bool Due(int32_t frame, int32_t startFrame) const;
    // Copies the world's state as the state of `frame`, dropping the oldest copies while the
    // bound is exceeded; a state larger than the whole bound is not kept. False when it was
    // not kept (or the copy could not be allocated).
    bool Take(const CSimulationWorld& world, int32_t frame);
    // The latest snapshot at or before `frame`, or none.
    const Snapshot* FindAtOrBefore(int32_t frame) const;
    // Puts a snapshot's state back into the world. False, and the world unchanged, when the
    // world no longer has exactly the sets and actors it was taken of.
    static bool Restore(const Snapshot& snapshot, CSimulationWorld& world);

    // Snapshots of frames after `frame` no longer tell how the project runs (a value was
    // edited): they go.
    void DropAfter(int32_t frame);
    void Clear();

    size_t Count() const { return snapshots_.size(); }
    size_t Bytes() const { return bytes_; }
    std::vector<int32_t> Frames() const;

private:
    void DropOldestUntil(size_t room);

    // In frame order.
    std::deque<std::unique_ptr<Snapshot>> snapshots_;
    size_t budget_ = kDefaultBudget;
    int32_t interval_ = kDefaultInterval;
    size_t bytes_ = 0;
};

}  // namespace nimbrel
