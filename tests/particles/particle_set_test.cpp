// Particle record and particle set: initialisation, state lists, recycling, capacity.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "particles/particle_set.h"

using namespace nimbrel;

namespace {

std::vector<long> Indices(const CParticleSet& set, const ParticleList& list)
{
    std::vector<long> out;
    for (const Particle& p : list) out.push_back(set.IndexOf(&p));
    return out;
}

void MakeAlive(Particle& p) { p.birthTime = 0.5f; p.deathTime = kTimeNotSet; }
void MakeDying(Particle& p) { p.birthTime = 0.5f; p.deathTime = 1.0f; }
void MakeDead(Particle& p) { p.birthTime = kTimeNotSet; p.deathTime = 1.0f; }

void ExpectNoParticles(const CParticleSet& set)
{
    EXPECT_EQ(set.Capacity(), 0u);
    EXPECT_EQ(set.Records(), nullptr);
    for (const ParticleList* list : {&set.UnbornList(), &set.AliveList(), &set.DyingList(), &set.DeadList()}) {
        EXPECT_EQ(list->Head(), nullptr);
        EXPECT_EQ(list->count, 0u);
    }
}

// Counts list rebuilds, to see which passes rebuild.
class CCountingSet : public CParticleSet {
public:
    void RebuildLists() override { ++rebuilds; CParticleSet::RebuildLists(); }
    int rebuilds = 0;
};

}  // namespace

TEST(Particle, InitialiseMakesUnbornAndKeepsLastPositionAsPrevious)
{
    Particle p;
    p.position = {1, 2, 3};
    p.velocity = {4, 5, 6};
    p.acceleration = {7, 8, 9};
    p.previousPosition = {-1, -1, -1};
    p.birthTime = 2.0f;
    p.deathTime = 3.0f;
    p.colour = 0x12345678u;
    p.collisionTime = 2.5f;
    p.collisionColour = 0xFFu;
    p.link = 3;
    p.size = 4.0f;
    p.Initialise();
    EXPECT_EQ(p.previousPosition, Vector3D(1, 2, 3));
    EXPECT_EQ(p.position, Vector3D());
    EXPECT_EQ(p.velocity, Vector3D());
    EXPECT_EQ(p.acceleration, Vector3D());
    EXPECT_EQ(p.birthTime, -1.0f);
    EXPECT_EQ(p.deathTime, -1.0f);
    EXPECT_EQ(p.collisionTime, -1.0f);
    EXPECT_EQ(p.colour, 0xFF000000u);
    EXPECT_EQ(p.collisionColour, 0u);
    EXPECT_EQ(p.link, kNoLink);
    EXPECT_EQ(p.size, 1.0f);
    EXPECT_TRUE(p.IsUnborn());
}

TEST(Particle, StateFollowsBirthAndDeathTimesExactly)
{
    struct Case { float birth, death; ParticleState state; };
    const Case cases[] = {
        {-1.0f, -1.0f, ParticleState::Unborn},
        {0.0f, -1.0f, ParticleState::Alive},    // born at time 0 is born
        {0.0f, 0.0f, ParticleState::Dying},
        {-1.0f, 0.0f, ParticleState::Dead},
        {-0.99999994f, -1.0f, ParticleState::Alive},  // no tolerance around -1
    };
    for (const Case& c : cases) {
        Particle p;
        p.birthTime = c.birth;
        p.deathTime = c.death;
        EXPECT_EQ(p.State(), c.state) << c.birth << " " << c.death;
    }
}

TEST(ParticleSet, DefaultsAndEmptySet)
{
    CParticleSet set;
    EXPECT_TRUE(set.Recycle());
    EXPECT_EQ(set.Channels(), 7u);
    ExpectNoParticles(set);
    EXPECT_FALSE(set.SetCapacity(0));
    ExpectNoParticles(set);
    EXPECT_FALSE(set.RecycleDead());
}

TEST(ParticleSet, SetCapacityResetsEveryRecordToUnborn)
{
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(10));
    EXPECT_EQ(set.Capacity(), 10u);
    EXPECT_EQ(set.UnbornList().count, 10u);
    EXPECT_EQ(Indices(set, set.UnbornList()), (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const ParticleList* list : {&set.AliveList(), &set.DyingList(), &set.DeadList()})
        EXPECT_EQ(list->count, 0u);

    // A new capacity starts from fresh records again.
    MakeAlive(set.Records()[4]);
    set.RebuildLists();
    ASSERT_TRUE(set.SetCapacity(3));
    EXPECT_EQ(Indices(set, set.UnbornList()), (std::vector<long>{0, 1, 2}));
    EXPECT_TRUE(set.AliveList().Empty());
}

TEST(ParticleSet, FailedAllocationLeavesNoRecords)
{
    const std::size_t counts[] = {
        std::numeric_limits<uint32_t>::max(),   // the largest capacity: hundreds of gigabytes
        std::size_t{1} << 60,                   // does not fit the capacity
        std::numeric_limits<std::size_t>::max() / 2,
    };
    for (std::size_t count : counts) {
        CParticleSet set;
        ASSERT_TRUE(set.SetCapacity(5));
        EXPECT_FALSE(set.SetCapacity(count)) << count;
        ExpectNoParticles(set);
        // The set stays usable.
        EXPECT_TRUE(set.SetCapacity(2));
        EXPECT_EQ(set.UnbornList().count, 2u);
    }
}

TEST(ParticleSet, RebuildListsSortsByStateInAscendingIndexOrder)
{
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(10));
    Particle* r = set.Records();
    MakeAlive(r[7]);
    MakeAlive(r[0]);
    MakeAlive(r[3]);
    MakeDying(r[8]);
    MakeDying(r[2]);
    MakeDead(r[5]);
    set.RebuildLists();

    EXPECT_EQ(Indices(set, set.AliveList()), (std::vector<long>{0, 3, 7}));
    EXPECT_EQ(Indices(set, set.DyingList()), (std::vector<long>{2, 8}));
    EXPECT_EQ(Indices(set, set.DeadList()), (std::vector<long>{5}));
    EXPECT_EQ(Indices(set, set.UnbornList()), (std::vector<long>{1, 4, 6, 9}));
    EXPECT_EQ(set.AliveList().count, 3u);
    EXPECT_EQ(set.DyingList().count, 2u);
    EXPECT_EQ(set.DeadList().count, 1u);
    EXPECT_EQ(set.UnbornList().count, 4u);

    // Rebuilding after a change moves records between lists and drops stale links.
    MakeDead(r[0]);
    r[5].deathTime = kTimeNotSet;
    set.RebuildLists();
    EXPECT_EQ(Indices(set, set.AliveList()), (std::vector<long>{3, 7}));
    EXPECT_EQ(Indices(set, set.DeadList()), (std::vector<long>{0}));
    EXPECT_EQ(Indices(set, set.UnbornList()), (std::vector<long>{1, 4, 5, 6, 9}));
}

TEST(ParticleSet, RecyclingReturnsDeadParticlesOnlyWhenOn)
{
    for (bool recycle : {true, false}) {
        SCOPED_TRACE(recycle ? "recycle on" : "recycle off");
        CCountingSet set;
        ASSERT_TRUE(set.SetCapacity(6));
        set.SetRecycle(recycle);
        Particle* r = set.Records();
        MakeDead(r[1]);
        MakeDead(r[4]);
        MakeAlive(r[2]);
        MakeDying(r[3]);
        set.RebuildLists();
        set.rebuilds = 0;

        EXPECT_EQ(set.RecycleDead(), recycle);
        EXPECT_EQ(set.rebuilds, recycle ? 1 : 0);
        if (recycle) {
            EXPECT_TRUE(set.DeadList().Empty());
            EXPECT_EQ(Indices(set, set.UnbornList()), (std::vector<long>{0, 1, 4, 5}));
        } else {
            EXPECT_EQ(Indices(set, set.DeadList()), (std::vector<long>{1, 4}));
            EXPECT_EQ(Indices(set, set.UnbornList()), (std::vector<long>{0, 5}));
        }
        // Living particles are not touched either way.
        EXPECT_EQ(Indices(set, set.AliveList()), (std::vector<long>{2}));
        EXPECT_EQ(Indices(set, set.DyingList()), (std::vector<long>{3}));

        // Once nothing is dead, the pass leaves the lists alone.
        set.SetRecycle(true);
        set.RecycleDead();
        set.rebuilds = 0;
        EXPECT_FALSE(set.RecycleDead());
        EXPECT_EQ(set.rebuilds, 0);
    }
}

TEST(ParticleSet, IndexOfAcceptsOnlyOwnRecords)
{
    CParticleSet a;
    CParticleSet b;
    ASSERT_TRUE(a.SetCapacity(4));
    ASSERT_TRUE(b.SetCapacity(4));
    EXPECT_EQ(a.IndexOf(&a.Records()[3]), 3);
    EXPECT_EQ(a.IndexOf(&b.Records()[0]), -1);
    EXPECT_EQ(a.IndexOf(nullptr), -1);
    Particle loose;
    EXPECT_EQ(a.IndexOf(&loose), -1);
}
