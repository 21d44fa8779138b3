// Death wish: the four criteria, the probability and pre-death stages, what a kill leaves and
// links to killed particles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "particles/unit_random.h"
#include "simulation/death_wish.h"
#include "simulation/particle_test_support.h"

using namespace nimbrel;
using namespace nimbrel::test_support;

namespace {

// One substep of the actor at time t on the set.
void Step(CDeathActor& actor, CParticleSet& set, double t)
{
    actor.Update(t);
    actor.ApplyToSet(set);
}

}  // namespace

TEST(DeathWish, EachMethodTestsItsCriterion)
{
    const struct {
        const char* name;
        int32_t method;
        double value;
        float collisionTime;
        Vector3D velocity;
        double t;
        bool dies;
    } cases[] = {
        {"age 1 survives at exactly 1.0", kDeathByAge, 1.0, -1.0f, {}, 1.0, false},
        {"age 1 dies after 1.0", kDeathByAge, 1.0, -1.0f, {}, 1.0 + 1.0 / 120.0, true},
        {"collision age: never collided", kDeathByCollisionAge, 0.5, -1.0f, {}, 100.0, false},
        {"collision age: collided at 1", kDeathByCollisionAge, 0.5, 1.0f, {}, 1.75, true},
        {"collision age: not yet", kDeathByCollisionAge, 0.5, 1.0f, {}, 1.5, false},
        {"too slow with 0 kills nobody", kDeathBySlowness, 0.0, -1.0f, {}, 1.0, false},
        {"too slow with 1", kDeathBySlowness, 1.0, -1.0f, {0.5, 0, 0}, 1.0, true},
        {"too fast with 0 spares a particle at rest", kDeathByQuickness, 0.0, -1.0f, {}, 1.0, false},
        {"too fast with 0 kills a moving one", kDeathByQuickness, 0.0, -1.0f, {0, 0, 1e-3}, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CParticleSet set;
        set.SetCapacity(1);
        Particle& p = Bear(set, 0, 0.0f);
        p.collisionTime = c.collisionTime;
        p.velocity = c.velocity;
        set.RebuildLists();
        CDeathActor actor;
        actor.SetMethod(c.method);
        actor.SetDeathValue(c.value);
        Step(actor, set, c.t);
        EXPECT_EQ(p.IsDead(), c.dies);
        EXPECT_EQ(set.DeadList().count, c.dies ? 1u : 0u);
    }
}

TEST(DeathWish, KillLeavesSizeAndCollisionColourAndPriorityIs90)
{
    CParticleSet set;
    set.SetCapacity(2);
    Particle& p = Bear(set, 0, 0.0f);
    p.colour = 0x00112233;
    p.size = 2.5f;
    p.collisionTime = 0.25f;
    p.collisionColour = 0x0000FF00;
    p.link = 1;
    Bear(set, 1, 1.0f);
    set.RebuildLists();
    CDeathActor actor;
    EXPECT_EQ(actor.Priority(), 90);
    Step(actor, set, 1.5);
    EXPECT_EQ(p.birthTime, -1.0f);
    EXPECT_EQ(p.deathTime, 1.5f);
    EXPECT_EQ(p.colour, 0xFF000000u);
    EXPECT_EQ(p.link, kNoLink);
    EXPECT_EQ(p.collisionTime, -1.0f);
    EXPECT_EQ(p.size, 2.5f);
    EXPECT_EQ(p.collisionColour, 0x0000FF00u);
    EXPECT_TRUE(set.Records()[1].IsAlive());
}

TEST(DeathWish, PreDeathMakesDyingThenDead)
{
    CParticleSet set;
    set.SetCapacity(1);
    Particle& p = Bear(set, 0, 0.0f);
    set.RebuildLists();
    CDeathActor actor;
    actor.SetPreDeathDuration(0.5);

    Step(actor, set, 1.0);
    EXPECT_TRUE(p.IsAlive());
    Step(actor, set, 1.25);
    EXPECT_TRUE(p.IsDying());
    EXPECT_EQ(p.deathTime, 1.25f);
    EXPECT_EQ(set.DyingList().count, 1u);
    Step(actor, set, 1.75);  // exactly deathTime + 0.5: still dying
    EXPECT_TRUE(p.IsDying());
    Step(actor, set, 2.0);
    EXPECT_TRUE(p.IsDead());
    EXPECT_EQ(p.deathTime, 2.0f);
    EXPECT_EQ(set.DeadList().count, 1u);
}

// -1 marks an unset time, so a kill or a dying start at time -1 (a start frame one second
// before zero) must still leave the particle dead or dying, not unborn or alive.
TEST(DeathWish, KillsAndDyingStartsAtTimeMinusOneKeepTheirState)
{
    for (const double preDeath : {0.0, 0.5}) {
        SCOPED_TRACE(preDeath);
        CParticleSet set;
        set.SetCapacity(1);
        Particle& p = Bear(set, 0, -2.0f);
        p.velocity = {0, 0, 1};
        set.RebuildLists();
        CDeathActor actor;
        actor.SetMethod(kDeathByQuickness);
        actor.SetDeathValue(0.0);
        actor.SetPreDeathDuration(preDeath);
        Step(actor, set, -1.0);
        EXPECT_EQ(p.IsDead(), preDeath == 0.0);
        EXPECT_EQ(p.IsDying(), preDeath != 0.0);
        EXPECT_NE(p.deathTime, kTimeNotSet);
        EXPECT_NEAR(p.deathTime, -1.0f, 1e-6f);
        EXPECT_EQ(set.UnbornList().count + set.AliveList().count, 0u);
    }
}

TEST(DeathWish, ProbabilityHalvesTheSurvivorsEachSubstep)
{
    constexpr uint32_t kCount = 10000;
    CParticleSet set;
    set.SetCapacity(kCount);
    for (uint32_t i = 0; i < kCount; ++i) Bear(set, i, 0.0f);
    set.RebuildLists();
    CDeathActor actor;
    actor.SetProbability(0.5);
    SetUnitRandomSeed(4242);

    // Binomial: for n survivors the count taken has a standard deviation of sqrt(n) / 2, at
    // most 50 here; five standard deviations are allowed.
    double expected = kCount;
    for (int substep = 1; substep <= 4; ++substep) {
        Step(actor, set, 2.0 + substep * 0.01);
        expected /= 2.0;
        const double tolerance = 5.0 * std::sqrt(expected * 2.0) / 2.0;
        EXPECT_NEAR(set.AliveList().count, expected, tolerance) << "substep " << substep;
    }

    // 0 takes nobody and draws nothing; 1 takes everybody.
    const uint32_t before = UnitRandomSeed();
    actor.SetProbability(0.0);
    Step(actor, set, 3.0);
    EXPECT_EQ(UnitRandomSeed(), before);
    EXPECT_GT(set.AliveList().count, 0u);
    actor.SetProbability(1.0);
    Step(actor, set, 3.1);
    EXPECT_EQ(set.AliveList().count, 0u);
    EXPECT_EQ(UnitRandomSeed(), before);
}

TEST(DeathWish, LinksToParticlesKilledInTheSameSubstepAreCleared)
{
    CParticleSet set;
    set.SetCapacity(3);
    // 0 is young and survives; 1 is old and dies; 2 is young and alive.
    Particle& young = Bear(set, 0, 1.0f);
    Bear(set, 1, 0.0f);
    Particle& other = Bear(set, 2, 1.0f);
    young.link = 1;
    other.link = 0;
    set.RebuildLists();
    CDeathActor actor;
    Step(actor, set, 1.5);
    ASSERT_TRUE(set.Records()[1].IsDead());
    EXPECT_EQ(young.link, kNoLink);
    EXPECT_EQ(other.link, 0u);
}
