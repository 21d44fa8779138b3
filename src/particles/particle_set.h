// CParticleSet: the fixed-capacity store of one particle group's records, with the four
// state lists (unborn, alive, dying, dead) and the end-of-frame recycling pass. Records are
// allocated once per capacity; the simulation only changes their times and rebuilds the
// lists, so nothing is allocated while it runs. A list is the records whose `list` field
// names it, in index order, between two bounds the set keeps so that a walk skips what
// cannot be in it.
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

inline constexpr int kStateCount = 4;
constexpr int StateIndex(ParticleState s) { return static_cast<int>(s); }

// One state list, in ascending record index order.
class ParticleList {
public:
    class Iterator {
    public:
        Iterator(Particle* p, Particle* end, ParticleState state) : p_(p), end_(end), state_(state) { Skip(); }
        Particle& operator*() const { return *p_; }
        Particle* operator->() const { return p_; }
        Iterator& operator++()
        {
            ++p_;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& o) const { return p_ == o.p_; }
        bool operator!=(const Iterator& o) const { return p_ != o.p_; }

    private:
        void Skip()
        {
            while (p_ != end_ && p_->list != state_) ++p_;
        }
        Particle* p_;
        Particle* end_;
        ParticleState state_;
    };
    // Walks the list as the last rebuild left it: changing times during the walk does not
    // disturb it, so a pass changes times first and rebuilds the lists once after its walk.
    Iterator begin() const { return Iterator(first_, end_, state_); }
    Iterator end() const { return Iterator(end_, end_, state_); }
    bool Empty() const { return count == 0; }
    // The first record of the list, or null.
    Particle* Head() const { return count ? &*begin() : nullptr; }

    uint32_t count = 0;

private:
    friend class CParticleSet;
    explicit ParticleList(ParticleState state) : state_(state) {}
    // No record of the list lies before first_ or at or after end_.
    Particle* first_ = nullptr;
    Particle* end_ = nullptr;
    ParticleState state_;
};

// What a pass over the index range [begin, end) of a set found, to bring the lists up to date
// without walking the rest: per list, how many records of the range it held before the pass
// and holds after it, and where its records of the range lie after the pass.
struct ListChanges {
    uint32_t before[kStateCount] = {0, 0, 0, 0};
    uint32_t after[kStateCount] = {0, 0, 0, 0};
    uint32_t first[kStateCount] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    uint32_t last[kStateCount] = {0, 0, 0, 0};

    // Counts record `index`, which was in list `from` and is now in list `to`.
    void Note(uint32_t index, ParticleState from, ParticleState to)
    {
        ++before[StateIndex(from)];
        const int s = StateIndex(to);
        ++after[s];
        if (index < first[s]) first[s] = index;
        if (index > last[s]) last[s] = index;
    }
    // Adds another range's findings.
    void Merge(const ListChanges& o);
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
    // The record a link names, or null for no link or an index beyond the set.
    Particle* Linked(uint32_t link) { return link < capacity_ ? &records_[link] : nullptr; }
    const Particle* Linked(uint32_t link) const { return link < capacity_ ? &records_[link] : nullptr; }

    const ParticleList& UnbornList() const { return lists_[StateIndex(ParticleState::Unborn)]; }
    const ParticleList& AliveList() const { return lists_[StateIndex(ParticleState::Alive)]; }
    const ParticleList& DyingList() const { return lists_[StateIndex(ParticleState::Dying)]; }
    const ParticleList& DeadList() const { return lists_[StateIndex(ParticleState::Dead)]; }

    // Index bounds of the alive and dying lists: no living record lies outside [begin, end).
    // Empty (begin == end) when nothing lives.
    uint32_t LivingBegin() const;
    uint32_t LivingEnd() const;
    // Index bounds of the unborn list: no unborn record lies outside [begin, end).
    uint32_t UnbornBegin() const { return Bound(lists_[StateIndex(ParticleState::Unborn)].first_); }
    uint32_t UnbornEnd() const { return Bound(lists_[StateIndex(ParticleState::Unborn)].end_); }
    // Index bounds of the dead list: no dead record lies outside [begin, end).
    uint32_t DeadBegin() const { return Bound(lists_[StateIndex(ParticleState::Dead)].first_); }
    uint32_t DeadEnd() const { return Bound(lists_[StateIndex(ParticleState::Dead)].end_); }

    // Brings the lists up to date after a pass that changed only records of [begin, end) and
    // set their `list` fields itself, as RebuildLists would have.
    void CommitListChanges(uint32_t begin, uint32_t end, const ListChanges& changes);

    bool Recycle() const { return recycle_; }
    void SetRecycle(bool on) { recycle_ = on; }
    uint32_t Channels() const { return channels_; }
    void SetChannels(uint32_t channels) { channels_ = channels; }

private:
    uint32_t Bound(const Particle* p) const { return static_cast<uint32_t>(p - records_.get()); }

    ParticleList lists_[kStateCount] = {ParticleList(ParticleState::Unborn), ParticleList(ParticleState::Alive),
                                        ParticleList(ParticleState::Dying), ParticleList(ParticleState::Dead)};
    bool recycle_ = true;
    uint32_t channels_ = kDefaultChannels;
    uint32_t capacity_ = 0;
    std::unique_ptr<Particle[]> records_;
};

}  // namespace nimbrel
