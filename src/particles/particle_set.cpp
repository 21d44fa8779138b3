// Particle set: allocation of the record block, state lists and the recycling pass.
#include "particles/particle_set.h"

#include <algorithm>
#include <limits>
#include <new>

namespace nimbrel {

void ListChanges::Merge(const ListChanges& o)
{
    for (int s = 0; s < kStateCount; ++s) {
        before[s] += o.before[s];
        after[s] += o.after[s];
        first[s] = std::min(first[s], o.first[s]);
        last[s] = std::max(last[s], o.last[s]);
    }
}

CParticleSet::~CParticleSet() = default;

bool CParticleSet::SetCapacity(std::size_t count)
{
    records_.reset();
    capacity_ = 0;
    if (count != 0 && count <= std::numeric_limits<uint32_t>::max()) {
        // Nothrow: a capacity the machine cannot hold leaves the set empty instead.
        records_.reset(new (std::nothrow) Particle[count]);
        if (records_) capacity_ = static_cast<uint32_t>(count);
    }
    ResetAll();
    return records_ != nullptr;
}

void CParticleSet::ResetAll()
{
    Particle* const records = records_.get();
    for (uint32_t i = 0; i < capacity_; ++i) records[i].Initialise();
    RebuildLists();
}

void CParticleSet::RebuildLists()
{
    ListChanges found;
    Particle* const records = records_.get();
    for (uint32_t i = 0; i < capacity_; ++i) {
        Particle& p = records[i];
        p.list = p.State();
        found.Note(i, p.list, p.list);
    }
    for (int s = 0; s < kStateCount; ++s) {
        ParticleList& list = lists_[s];
        list.count = found.after[s];
        list.first_ = list.count ? records + found.first[s] : records;
        list.end_ = list.count ? records + found.last[s] + 1 : records;
    }
}

void CParticleSet::CommitListChanges(uint32_t begin, uint32_t end, const ListChanges& changes)
{
    Particle* const records = records_.get();
    for (int s = 0; s < kStateCount; ++s) {
        ParticleList& list = lists_[s];
        list.count = list.count - changes.before[s] + changes.after[s];
        if (list.count == 0) {
            list.first_ = list.end_ = records;
            continue;
        }
        // The new bounds hold the list's records of the range and whatever part of the old
        // bounds lies outside the range, where nothing changed.
        uint32_t first = UINT32_MAX, last = 0;
        if (changes.after[s]) {
            first = changes.first[s];
            last = changes.last[s] + 1;
        }
        const uint32_t oldFirst = Bound(list.first_), oldEnd = Bound(list.end_);
        if (oldFirst < std::min(oldEnd, begin)) {
            first = std::min(first, oldFirst);
            last = std::max(last, std::min(oldEnd, begin));
        }
        if (std::max(oldFirst, end) < oldEnd) {
            first = std::min(first, std::max(oldFirst, end));
            last = std::max(last, oldEnd);
        }
        list.first_ = records + first;
        list.end_ = records + last;
    }
}

uint32_t CParticleSet::LivingBegin() const
{
    const ParticleList& alive = AliveList();
    const ParticleList& dying = DyingList();
    if (alive.Empty()) return dying.Empty() ? 0 : Bound(dying.first_);
    return dying.Empty() ? Bound(alive.first_) : Bound(std::min(alive.first_, dying.first_));
}

uint32_t CParticleSet::LivingEnd() const
{
    const ParticleList& alive = AliveList();
    const ParticleList& dying = DyingList();
    if (alive.Empty()) return dying.Empty() ? 0 : Bound(dying.end_);
    return dying.Empty() ? Bound(alive.end_) : Bound(std::max(alive.end_, dying.end_));
}

bool CParticleSet::RecycleDead()
{
    if (!recycle_ || DeadList().Empty()) return false;
    for (Particle& p : DeadList()) p.deathTime = kTimeNotSet;
    RebuildLists();
    return true;
}

long CParticleSet::IndexOf(const Particle* p) const
{
    const Particle* const first = records_.get();
    if (!p || !first) return -1;
    // Compare as addresses so that a pointer outside the block is never subtracted.
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto b = reinterpret_cast<std::uintptr_t>(first);
    if (a < b) return -1;
    const std::uintptr_t offset = a - b;
    if (offset % sizeof(Particle) != 0) return -1;
    const std::uintptr_t index = offset / sizeof(Particle);
    return index < capacity_ ? static_cast<long>(index) : -1;
}

}  // namespace nimbrel
