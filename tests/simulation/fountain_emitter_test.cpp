// The fountain's emitter actors: births per step and inherited velocity.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/rotation.h"
#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "simulation/fountain_emitter.h"
#include "simulation/simulation_world.h"
#include "simulation/emitter_test_support.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;
using nimbrel::test::ExpectNear;
using namespace nimbrel::test_support;

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

// --- Births -----------------------------------------------------------------------------------

TEST(RateEmitter, TheFractionCarriesTheRemainderToTheNextStep)
{
    const struct {
        double rate, dt;
        std::vector<int> births;
    } cases[] = {
        {2.5, 1.0, {2, 3, 2, 3, 2, 3}},
        {0.5, 1.0, {0, 1, 0, 1}},
        {0.0, 1.0, {0, 0}},
        {4.0, 0.25, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        CParticleSet set;
        Fill(set, 100);
        CEllipseEmitter emitter;
        emitter.Parameters().birthRate = c.rate;
        emitter.Reset(0.0);
        EXPECT_EQ(BirthsPerStep(emitter, set, c.dt, static_cast<int>(c.births.size())), c.births);
        EXPECT_EQ(emitter.EmittedCount(), set.AliveList().count);
    }
}

TEST(RateEmitter, RateOneHundredAtThirtyFramesGivesThreeOrFourAndAResetForgetsTheFraction)
{
    CParticleSet set;
    Fill(set, 1000);
    CEllipseEmitter emitter;
    emitter.Reset(0.0);
    int total = 0;
    for (int b : BirthsPerStep(emitter, set, 1.0 / 30.0, 30)) {
        EXPECT_TRUE(b == 3 || b == 4) << b;
        total += b;
    }
    EXPECT_NEAR(total + emitter.Fraction(), 100.0, 1e-9);

    emitter.Parameters().birthRate = 2.5;
    emitter.Reset(0.0);
    BirthsPerStep(emitter, set, 1.0, 1);  // 2 born, 0.5 carried
    emitter.Reset(emitter.Time());
    EXPECT_EQ(emitter.EmittedCount(), 0u);
    EXPECT_EQ(emitter.Fraction(), 0.0);
    EXPECT_EQ(BirthsPerStep(emitter, set, 1.0, 1), std::vector<int>{2});
}

TEST(RateEmitter, BirthsTakeTheHeadOfTheUnbornListAndEmptySetsCostNothing)
{
    CParticleSet set;
    Fill(set, 5);
    CEllipseEmitter emitter;
    emitter.Parameters().birthRate = 3.0;
    emitter.Reset(0.0);
    EXPECT_EQ(BirthsPerStep(emitter, set, 1.0, 3), (std::vector<int>{3, 2, 0}));
    for (uint32_t i = 0; i < 5; ++i) EXPECT_TRUE(set.Records()[i].IsAlive());
    EXPECT_EQ(emitter.EmittedCount(), 5u);

    CParticleSet empty;  // no records at all
    emitter.ApplyToSet(empty);
    EXPECT_EQ(emitter.EmittedCount(), 5u);
}

TEST(RateEmitter, ADamagedRateGivesNoBirthsAndAHugeOneIsCapped)
{
    CParticleSet set;
    Fill(set, 10);
    CEllipseEmitter emitter;
    emitter.Reset(0.0);
    emitter.Parameters().birthRate = -50.0;
    EXPECT_EQ(BirthsPerStep(emitter, set, 1.0, 2), (std::vector<int>{0, 0}));
    EXPECT_EQ(emitter.Fraction(), 0.0);
    emitter.Parameters().birthRate = std::nan("");
    EXPECT_EQ(BirthsPerStep(emitter, set, 1.0, 1), std::vector<int>{0});
    emitter.Parameters().birthRate = 1e300;
    emitter.Update(emitter.Time() + 1.0);
    EXPECT_EQ(emitter.BirthsDue(), INT32_MAX);
    emitter.ApplyToSet(set);
    EXPECT_EQ(set.AliveList().count, 10u);
}

namespace {

// An emitter riding on a moving, turning body.
class MovingEmitter : public CFountainEmitter {
protected:
    void EvaluatePlacement(double time) override
    {
        CFountainEmitter::EvaluatePlacement(time);
        MutableWorld().velocity = {5, 0, 1};
        MutableWorld().angularVelocity = {0, 2, 0};
    }
};

}  // namespace

TEST(FountainEmitter, InheritedVelocityIsTheBodysVelocityAtTheBirthPoint)
{
    MovingEmitter still, carried;
    carried.SetInheritVelocity(0.5);
    for (MovingEmitter* e : {&still, &carried}) {
        e->SetLocalPosition({1, 1, 0});
        e->SetLocalSize({3, 3, 3});
        e->Reset(0.0);
    }
    CParticleSet a, b;
    Fill(a, 8);
    Fill(b, 8);
    SetUnitRandomSeed(77);
    BirthsPerStep(still, a, 0.1, 1);
    SetUnitRandomSeed(77);
    BirthsPerStep(carried, b, 0.1, 1);
    ASSERT_EQ(b.AliveList().count, 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        const Particle& p = a.Records()[i];
        const Particle& q = b.Records()[i];
        ASSERT_EQ(p.position, q.position);
        const Vector3D body = Vector3D(5, 0, 1) + Cross(Vector3D(0, 2, 0), q.position - Vector3D(1, 1, 0));
        ExpectNear(q.velocity - p.velocity, 0.5 * body);
    }
}

// --- The parts of a birth ---------------------------------------------------------------------

TEST(Emitters, EveryBirthDrawsTheCountItDeclares)
{
    CEmitter plain;
    CRateEmitter rate;
    CEllipseEmitter ellipse;
    CFountainEmitter fountain;
    const struct {
        const char* name;
        CEmitter* emitter;
        int draws;
    } cases[] = {{"plain", &plain, 0}, {"rate", &rate, 3}, {"ellipse", &ellipse, 6}, {"fountain", &fountain, 6}};
    for (const auto& [name, emitter, draws] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(emitter->DrawsPerBirth(), draws);
        for (uint32_t seed : {1u, 0xFFFFFFFFu, 12345u}) {
            SetUnitRandomSeed(seed);
            Particle p;
            emitter->ApplyToParticle(p);
            EXPECT_EQ(UnitRandomSeed(), SkipRandomSeed(seed, static_cast<uint64_t>(draws)));
        }
    }
}

TEST(RateEmitter, ManyBirthsLookTheConeUpAndGiveTheComputedBits)
{
    // Enough births in one step fill the emitter's table of half-angles; a second emitter with
    // the same spreads gives each birth alone, computing them. Then new spreads with fewer
    // births: the old table must not serve them.
    CRateEmitter many, one;
    const struct {
        double minSpread, maxSpread;
        uint32_t births;
    } cases[] = {{0.0, 0.1, 40000}, {0.3, 2.9, 1000}, {0.3, 2.9, 40000}};
    for (const auto& [minSpread, maxSpread, births] : cases) {
        SCOPED_TRACE(std::to_string(maxSpread) + ", " + std::to_string(births) + " births");
        CParticleSet set;
        Fill(set, births);
        for (CRateEmitter* e : {&many, &one}) {
            e->Parameters().minSpread = minSpread;
            e->Parameters().maxSpread = maxSpread;
            e->Parameters().birthRate = births;
            e->Reset(0.0);
        }
        SetUnitRandomSeed(99);
        EXPECT_EQ(BirthsPerStep(many, set, 1.0, 1), std::vector<int>{static_cast<int>(births)});
        const uint32_t after = UnitRandomSeed();
        SetUnitRandomSeed(99);
        for (uint32_t i = 0; i < births; ++i) {
            Particle p;
            one.ApplyToParticle(p);
            const Vector3D& v = set.Records()[i].velocity;
            ASSERT_TRUE(std::bit_cast<uint64_t>(p.velocity.x) == std::bit_cast<uint64_t>(v.x) &&
                        std::bit_cast<uint64_t>(p.velocity.y) == std::bit_cast<uint64_t>(v.y) &&
                        std::bit_cast<uint64_t>(p.velocity.z) == std::bit_cast<uint64_t>(v.z))
                << "birth " << i;
        }
        EXPECT_EQ(UnitRandomSeed(), after);
    }
}
