// Particle set: allocation of the record block, state lists and the recycling pass.
#include "particles/particle_set.h"

#include <limits>
#include <new>

namespace nimbrel {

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
    unborn_ = ParticleList();
    alive_ = ParticleList();
    dying_ = ParticleList();
    dead_ = ParticleList();
    Particle* const records = records_.get();
    // Pushing from the last record to the first leaves every list in ascending order.
    for (uint32_t i = capacity_; i-- > 0;) {
        Particle& p = records[i];
        ParticleList* list = nullptr;
        switch (p.State()) {
        case ParticleState::Unborn: list = &unborn_; break;
        case ParticleState::Alive: list = &alive_; break;
        case ParticleState::Dying: list = &dying_; break;
        case ParticleState::Dead: list = &dead_; break;
        }
        p.next = list->head;
        list->head = &p;
        ++list->count;
    }
}

bool CParticleSet::RecycleDead()
{
    if (!recycle_ || dead_.Empty()) return false;
    for (Particle& p : dead_) p.deathTime = kTimeNotSet;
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
