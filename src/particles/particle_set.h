// CParticleSet: the fixed-capacity store of one particle group's records, with the four
// state lists (unborn, alive, dying, dead) linked through Particle::next, and the
// end-of-frame recycling pass. Records are allocated once per capacity; the simulation only
// changes their times and rebuilds the lists, so nothing is allocated while it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "particles/particle.h"

namespace nimbrel {

// Motion channels of a set: which particle values the motion file records.
enum MotionChannel : uint32_t {
    kChannelPosition = 1,
    kChannelFlags = 2,
    kChannelColour = 4,
    kChannelLinks = 8,  // "Connections" on the page
    kChannelSize = 16,
};
inline constexpr uint32_t kDefaultChannels = kChannelPosition | kChannelFlags | kChannelColour;

// One state list: head of a chain through Particle::next, in ascending record index order.
struct ParticleList {
    Particle* head = nullptr;
    uint32_t count = 0;

    class Iterator {
    public:
        explicit Iterator(Particle* p) : p_(p) {}
        Particle& operator*() const { return *p_; }
        Particle* operator->() const { return p_; }
        Iterator& operator++() { p_ = p_->next; return *this; }
        bool operator==(const Iterator& o) const { return p_ == o.p_; }
        bool operator!=(const Iterator& o) const { return p_ != o.p_; }
    private:
        Particle* p_;
    };
    // Walks the chain as it stands: changing times during the walk does not disturb it, so a
    // pass changes times first and calls RebuildLists once after its walk.
    Iterator begin() const { return Iterator(head); }
    Iterator end() const { return Iterator(nullptr); }
    bool Empty() const { return head == nullptr; }
};

class CParticleSet {
public:
    CParticleSet() = default;
    CParticleSet(const CParticleSet&) = delete;
    CParticleSet& operator=(const CParticleSet&) = delete;

    virtual ~CParticleSet();
    // Makes every record unborn (Particle::Initialise), then RebuildLists.
    virtual void ResetAll();
    // Sorts every record into the list of its state; each list in ascending index order.
    virtual void RebuildLists();

    // Frees the records, then allocates `count` records (none for 0) and resets them all.
    // A count that cannot be allocated, or does not fit the 32-bit capacity, leaves
    // capacity 0 and no records. Returns whether records are allocated. Never throws.
    bool SetCapacity(std::size_t count);

    // The recycling pass: with recycle set, every dead particle becomes unborn (deathTime
    // -1) and the lists are rebuilt when there was one. Returns whether a particle changed.
    bool RecycleDead();

    uint32_t Capacity() const { return capacity_; }
    Particle* Records() { return records_.get(); }
    const Particle* Records() const { return records_.get(); }
    // Index of a record of this set, or -1 for anything else (null, another set's record).
    long IndexOf(const Particle* p) const;

    const ParticleList& UnbornList() const { return unborn_; }
    const ParticleList& AliveList() const { return alive_; }
    const ParticleList& DyingList() const { return dying_; }
    const ParticleList& DeadList() const { return dead_; }

    bool Recycle() const { return recycle_; }
    void SetRecycle(bool on) { recycle_ = on; }
    uint32_t Channels() const { return channels_; }
    void SetChannels(uint32_t channels) { channels_ = channels; }

private:
    ParticleList unborn_;
    ParticleList alive_;
    ParticleList dead_;
    ParticleList dying_;
    bool recycle_ = true;
    uint32_t channels_ = kDefaultChannels;
    uint32_t capacity_ = 0;
    std::unique_ptr<Particle[]> records_;
};

}  // namespace nimbrel
