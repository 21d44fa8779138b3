// The whole controller stack on one particle group: a fountain shooting up at a collision
// box, gravity, turbulent wind, death by age and the shader with collision shading, run for
// 90 frames in 4 substeps without allocating. A probe that runs last in every substep checks
// what the step left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "particles/fountain_emitter_item.h"
#include "particles/particle_group.h"
#include "particles/unit_random.h"
#include "simulation/collision_item.h"
#include "simulation/death_wish_item.h"
#include "simulation/gravity_item.h"
#include "simulation/particle_shader_item.h"
#include "simulation/simulation_world.h"
#include "simulation/wind_item.h"
#include "support/allocation_counter.h"

using namespace nimbrel;

namespace {

constexpr double kFrame = 1.0 / 30.0;
constexpr uint32_t kSubsteps = 4;
constexpr double kSubstep = kFrame / kSubsteps;
constexpr double kDeathAge = 1.2;
constexpr double kFadeDuration = 0.5;

bool Finite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Checks every living particle after the rest of the substep; counts what it finds.
class Probe : public CPlainActor {
public:
    Probe(const CCollisionBox& box, const CColorPath& path, uint32_t capacity)
        : box_(box), path_(path), births_(capacity, kTimeNotSet)
    {
    }
    int8_t Priority() const override { return -100; }

    void ApplyToSet(CParticleSet& set) override
    {
        ++substeps;
        const double t = Time();
        for (const ParticleList* list : {&set.AliveList(), &set.DyingList()})
            for (Particle& p : *list) Check(set, p, t);
        // Killed in this substep: dead now, with the time of this substep.
        for (Particle& p : set.DeadList()) {
            if (p.deathTime != static_cast<float>(t)) continue;
            ++deaths;
            const double age = t - births_[set.IndexOf(&p)];
            if (!(age > kDeathAge && age <= kDeathAge + kSubstep + 1e-6)) ++wrongDeathAge;
        }
    }

    int substeps = 0, collided = 0, deaths = 0, oldest = 0;
    int nonFinite = 0, insideBox = 0, tooOld = 0, wrongColour = 0, wrongDeathAge = 0;

private:
    void Check(const CParticleSet& set, const Particle& p, double t)
    {
        births_[set.IndexOf(&p)] = p.birthTime;
        if (!Finite(p.position) || !Finite(p.velocity) || !Finite(p.acceleration) || !Finite(p.previousPosition))
            ++nonFinite;
        const Vector3D b = TransformPoint(p.position, box_.InverseMatrix());
        constexpr double in = 1.0 - 1e-9;
        if (std::fabs(b.x) < in && std::fabs(b.y) < in && std::fabs(b.z) < in) ++insideBox;

        const double age = t - p.birthTime;
        if (age > kDeathAge + 1e-6) ++tooOld;
        if (age > kDeathAge - kSubstep) ++oldest;

        const uint32_t own = path_.Evaluate(age);
        if (p.collisionTime == kTimeNotSet || (t - p.collisionTime) / kFadeDuration > 1.0) {
            if (p.colour != own) ++wrongColour;
            return;
        }
        ++collided;
        // Fading: every channel between the path's and the collision colour's.
        for (int ch = 0; ch < 4; ++ch) {
            const uint32_t a = ColourChannel(own, ch), c = ColourChannel(p.collisionColour, ch);
            const uint32_t v = ColourChannel(p.colour, ch);
            if (v + 1 < std::min(a, c) || v > std::max(a, c)) ++wrongColour;
        }
    }

    const CCollisionBox& box_;
    const CColorPath& path_;
    std::vector<float> births_;  // birth time of each record while it lived
};

}  // namespace

TEST(WholeStack, NinetyFramesStayFiniteOutsideTheBoxAndDieAndColourOnTime)
{
    SetUnitRandomSeed(1);
    CSimulationWorld world;
    world.SetSubsteps(kSubsteps);

    CParticleGroup group;
    group.SetRequestedCount(3000);
    group.Apply(0.0);
    world.AddSet(group.Particles());

    CFountainEmitterItem fountain;
    fountain.Rotation() = {0.0, -std::numbers::pi / 2, 0.0};  // shoots up (+y)
    fountain.Parameters().birthRate = 1500.0;
    fountain.Parameters().minSpeed = 6.0;
    fountain.Parameters().maxSpeed = 8.0;

    CGravity gravity;
    CWind wind;
    wind.SetOrientation({std::numbers::pi / 2, 0.0, 0.0});  // blows along +x
    wind.Field().SetForwardStrength(0.5);
    wind.Field().SetTurbulence(2.0);

    CCollisionDetection collision;
    collision.SetPosition({0.0, 2.0, 0.0});
    collision.SetSize({2.0, 0.25, 2.0});  // its bottom face at y = 1.75
    collision.Box().SetAvoidTime(0.05);

    CDeathWish death;
    death.Actor().SetMethod(kDeathByAge);
    death.Actor().SetDeathValue(kDeathAge);

    CParticleShader shader;
    shader.Path().Clear();
    shader.Path().Insert(0.0, PackColour(255, 255, 255, 255));
    shader.Path().Insert(kDeathAge, PackColour(0, 0, 255, 128));
    shader.Path().RecomputeSegments();
    shader.Shading().SetDuration(kFadeDuration);
    ASSERT_TRUE(shader.CollisionShadingOn());

    std::vector<CProjectItem*> items{&fountain, &gravity, &wind, &collision, &death, &shader};
    for (CProjectItem* item : items) {
        group.Connect(*item, true);
        item->Connect(group, true);
        for (CSimulationActor* actor : item->Actors()) world.AddActor(*actor);
        item->Apply(0.0);
    }
    Probe probe(collision.Box(), shader.Path(), group.Particles().Capacity());
    probe.AddAffectedSet(group.Particles());
    world.AddActor(probe);

    world.SetTime(0.0);
    const long allocations = test::AllocationCount();
    test::CountAllocations(true);
    for (int frame = 0; frame < 90; ++frame) world.Advance(kFrame);
    test::CountAllocations(false);
    EXPECT_EQ(test::AllocationCount(), allocations) << "the steps allocate nothing";

    EXPECT_EQ(probe.substeps, 360);
    EXPECT_EQ(probe.nonFinite, 0);
    EXPECT_EQ(probe.insideBox, 0);
    EXPECT_EQ(probe.tooOld, 0);
    EXPECT_EQ(probe.wrongDeathAge, 0);
    EXPECT_EQ(probe.wrongColour, 0);
    // The run did exercise what it checks.
    EXPECT_GT(probe.collided, 100);
    EXPECT_GT(probe.deaths, 100);
    EXPECT_GT(probe.oldest, 100);

    for (CProjectItem* item : items) item->DisconnectAll();
    world.RemoveSet(group.Particles());
}
