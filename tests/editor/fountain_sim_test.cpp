// A fountain in the simulation world: births per substep over two seconds, the first born
// particle against values computed here from the generator's first numbers, no allocation
// while stepping, and a random sequence that goes on across a time reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <vector>

#include "editor/fountain_emitter_item.h"
#include "geometry/matrix4d.h"
#include "geometry/rotation.h"
#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "simulation/simulation_world.h"

#define NIMBREL_DEFINE_ALLOCATION_COUNTER
#include "support/allocation_counter.h"

using namespace nimbrel;

namespace {

constexpr double kTwoPiHere = 2.0 * std::numbers::pi;

// The generator as documented, independent of the library's.
class ReferenceGenerator {
public:
    explicit ReferenceGenerator(uint32_t seed) : seed_(seed) {}
    double Next()
    {
        seed_ = seed_ * 214013u + 2531011u;
        return static_cast<double>((seed_ >> 16) % 32768u) / 32767.0;
    }

private:
    uint32_t seed_;
};

// Runs right after the emitters (priority 99): the alive count of each substep and a copy of
// the first particle the moment it is born. Its storage is reserved up front.
class Probe : public CPlainActor {
public:
    int8_t Priority() const override { return 99; }
    void ApplyToSet(CParticleSet& set) override
    {
        alive.push_back(set.AliveList().count);
        if (!captured && set.AliveList().count > 0) {
            first = *set.AliveList().Head();
            captured = true;
        }
    }
    std::vector<uint32_t> alive;
    Particle first;
    bool captured = false;
};

}  // namespace

TEST(FountainSimulation, SixtyFramesInTwoSubstepsFromAKnownSeed)
{
    constexpr double kFrame = 1.0 / 30.0;
    constexpr int kFrames = 60;
    const Vector3D position{1, 2, 3}, rotation{0.3, -0.2, 0.1}, size{2, 1, 0.5};

    CSimulationWorld world;
    world.SetSubsteps(2);
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(1000));
    world.AddSet(set);

    CFountainEmitterItem fountain;
    fountain.Position() = position;
    fountain.Rotation() = rotation;
    fountain.Size() = size;
    fountain.Parameters().minSpread = 0.1;
    fountain.Parameters().maxSpread = 0.6;
    fountain.Apply(0.0);
    fountain.Emitter().AddAffectedSet(set);
    world.AddActor(fountain.Emitter());
    Probe probe;
    probe.alive.reserve(2 * kFrames);
    probe.AddAffectedSet(set);
    world.AddActor(probe);

    world.SetTime(0.0);
    const uint32_t seed = 12345;
    SetUnitRandomSeed(seed);

    test::CountAllocations(true);
    const long before = test::AllocationCount();
    world.Advance(kFrame);
    const Particle afterFirstFrame = set.Records()[0];
    for (int frame = 1; frame < kFrames; ++frame) world.Advance(kFrame);
    const long allocations = test::AllocationCount() - before;
    test::CountAllocations(false);
    EXPECT_EQ(allocations, 0);

    // Births per substep by the rate rule, with the times the world steps through.
    std::vector<uint32_t> expected;
    const double h = kFrame / 2;
    double t = 0.0, previous = 0.0, fraction = 0.0;
    uint32_t total = 0;
    for (int i = 0; i < 2 * kFrames; ++i) {
        t += h;
        const double x = (t - previous) * 100.0 + fraction;
        const int due = static_cast<int>(x);
        fraction = x - due;
        previous = t;
        total += static_cast<uint32_t>(due);
        expected.push_back(total);
    }
    EXPECT_EQ(probe.alive, expected);
    EXPECT_EQ(probe.alive.front(), 1u);  // 1.67 due in the first substep
    EXPECT_NEAR(total + fraction, 200.0, 1e-9);

    // The first particle, born in the first substep from the first six numbers.
    ReferenceGenerator g(seed);
    const double radius = g.Next(), a = kTwoPiHere * g.Next(), b = kTwoPiHere * g.Next();
    const double speed = 1.0 + g.Next() * (2.0 - 1.0);
    const double half = (0.1 + g.Next() * (0.6 - 0.1)) * 0.5;
    const double c = kTwoPiHere * g.Next();
    const Vector3D localPosition{radius * std::sin(b) * std::sin(a), radius * std::cos(b),
                                 radius * std::sin(b) * std::cos(a)};
    const Vector3D localVelocity{std::cos(c) * std::sin(half) * speed, std::sin(c) * std::sin(half) * speed,
                                 std::cos(half) * speed};
    const Quaternion q = QuaternionFromHPB(rotation);
    const Vector3D bornAt = TransformPoint(localPosition, ComposeTransform(position, q, size));
    const Vector3D velocity = RotateByQuaternion(localVelocity, q);

    ASSERT_TRUE(probe.captured);
    EXPECT_EQ(probe.first.birthTime, static_cast<float>(h));
    EXPECT_EQ(probe.first.deathTime, kTimeNotSet);
    for (int k = 0; k < 3; ++k) {
        const double got[] = {probe.first.position.x, probe.first.position.y, probe.first.position.z};
        const double want[] = {bornAt.x, bornAt.y, bornAt.z};
        const double gotV[] = {probe.first.velocity.x, probe.first.velocity.y, probe.first.velocity.z};
        const double wantV[] = {velocity.x, velocity.y, velocity.z};
        EXPECT_NEAR(got[k], want[k], 1e-12) << k;
        EXPECT_NEAR(gotV[k], wantV[k], 1e-12) << k;
    }
    EXPECT_EQ(probe.first.previousPosition, probe.first.position);
    // The integrator runs before the emitter: the newborn moves once, in the second substep.
    const Vector3D moved = bornAt + velocity * h;
    EXPECT_NEAR(afterFirstFrame.position.x, moved.x, 1e-12);
    EXPECT_NEAR(afterFirstFrame.position.y, moved.y, 1e-12);
    EXPECT_NEAR(afterFirstFrame.position.z, moved.z, 1e-12);

    // A time reset neither reseeds nor draws: the next run starts from where this one stopped.
    const uint32_t seedBeforeReset = UnitRandomSeed();
    world.SetTime(0.0);
    EXPECT_EQ(UnitRandomSeed(), seedBeforeReset);
    EXPECT_EQ(set.AliveList().count, 0u);
    EXPECT_EQ(fountain.Emitter().EmittedCount(), 0u);
    probe.captured = false;
    world.Advance(kFrame);
    ASSERT_TRUE(probe.captured);
    EXPECT_NE(probe.first.position, bornAt);

    world.RemoveActor(probe);
    world.RemoveActor(fountain.Emitter());
}
