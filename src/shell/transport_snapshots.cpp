// The snapshot store: copying the simulation's state in and out, within the memory bound.
#include "shell/transport_snapshots.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

namespace {

// Every actor the world runs, in a fixed order: the listed ones, then the recycling actor
// (the integrator is listed).
template <typename World, typename Visit>
void ForEachActor(World& world, Visit visit)
{
    for (auto& entry : world.Actors())
        if (entry.object) visit(*entry.object);
    visit(world.RecyclingActor());
}

}  // namespace

void CSnapshotStore::SetBudget(size_t bytes)
{
    budget_ = bytes;
    DropOldestUntil(0);
}

bool CSnapshotStore::Due(int32_t frame, int32_t startFrame) const
{
    if (budget_ == 0 || frame <= startFrame || (int64_t{frame} - startFrame) % interval_ != 0) return false;
    return std::none_of(snapshots_.begin(), snapshots_.end(), [&](const auto& s) { return s->frame == frame; });
}

bool CSnapshotStore::Take(const CSimulationWorld& world, int32_t frame)
{
    size_t bytes = 0;
    for (const CParticleSet* set : world.Sets()) bytes += size_t{set->Capacity()} * sizeof(Particle);
    if (bytes > budget_) return false;
    DropOldestUntil(bytes);

    auto snapshot = std::unique_ptr<Snapshot>(new (std::nothrow) Snapshot);
    if (!snapshot) return false;
    snapshot->frame = frame;
    snapshot->time = world.Time();
    snapshot->seed = UnitRandomSeed();
    snapshot->bytes = bytes;
    snapshot->sets.reserve(world.Sets().size());
    for (const CParticleSet* set : world.Sets()) {
        SetCopy copy{set, set->Capacity(), nullptr};
        if (copy.capacity > 0) {
            copy.records.reset(new (std::nothrow) Particle[copy.capacity]);
            if (!copy.records) return false;
            std::memcpy(static_cast<void*>(copy.records.get()), set->Records(), size_t{copy.capacity} * sizeof(Particle));
        }
        snapshot->sets.push_back(std::move(copy));
    }
    ForEachActor(world, [&](const CSimulationActor& actor) { snapshot->actors.push_back({&actor, actor.SaveState()}); });
    bytes_ += bytes;
    // In frame order: a run from an earlier snapshot fills in the frames between.
    const auto at = std::find_if(snapshots_.begin(), snapshots_.end(), [&](const auto& s) { return s->frame > frame; });
    snapshots_.insert(at, std::move(snapshot));
    return true;
}

const CSnapshotStore::Snapshot* CSnapshotStore::FindAtOrBefore(int32_t frame) const
{
    const Snapshot* best = nullptr;
    for (const auto& s : snapshots_)
        if (s->frame <= frame) best = s.get();
    return best;
}

bool CSnapshotStore::Restore(const Snapshot& snapshot, CSimulationWorld& world)
{
    // Only into the very sets and actors it was taken of.
    if (snapshot.sets.size() != world.Sets().size()) return false;
    for (size_t i = 0; i < snapshot.sets.size(); ++i)
        if (snapshot.sets[i].set != world.Sets()[i] || snapshot.sets[i].capacity != world.Sets()[i]->Capacity()) return false;
    size_t at = 0;
    bool same = true;
    ForEachActor(world, [&](const CSimulationActor& actor) {
        same = same && at < snapshot.actors.size() && snapshot.actors[at].actor == &actor;
        ++at;
    });
    if (!same || at != snapshot.actors.size()) return false;

    for (size_t i = 0; i < snapshot.sets.size(); ++i) {
        CParticleSet& set = *world.Sets()[i];
        if (snapshot.sets[i].capacity > 0)
            std::memcpy(static_cast<void*>(set.Records()), snapshot.sets[i].records.get(),
                        size_t{snapshot.sets[i].capacity} * sizeof(Particle));
        set.RebuildLists();
    }
    at = 0;
    ForEachActor(world, [&](CSimulationActor& actor) { actor.RestoreState(snapshot.actors[at++].state); });
    world.SetTimeWithoutReset(snapshot.time);
    SetUnitRandomSeed(snapshot.seed);
    return true;
}

void CSnapshotStore::DropAfter(int32_t frame)
{
    while (!snapshots_.empty() && snapshots_.back()->frame > frame) {
        bytes_ -= snapshots_.back()->bytes;
        snapshots_.pop_back();
    }
}

void CSnapshotStore::Clear()
{
    snapshots_.clear();
    bytes_ = 0;
}

void CSnapshotStore::DropOldestUntil(size_t room)
{
    while (!snapshots_.empty() && bytes_ + room > budget_) {
        bytes_ -= snapshots_.front()->bytes;
        snapshots_.pop_front();
    }
}

std::vector<int32_t> CSnapshotStore::Frames() const
{
    std::vector<int32_t> frames;
    for (const auto& s : snapshots_) frames.push_back(s->frame);
    return frames;
}

}  // namespace nimbrel
