// The whole-stack probe: an actor that runs last in every substep of a fountain, gravity,
// wind, death-by-age, collision box and shader stack and counts what the step left wrong.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/matrix4d.h"
#include "particles/particle_set.h"
#include "simulation/collision.h"
#include "simulation/color_path.h"
#include "simulation/simulation_actor.h"

namespace nimbrel::test_support {


constexpr double kFrame = 1.0 / 30.0;
constexpr uint32_t kSubsteps = 4;
constexpr double kSubstep = kFrame / kSubsteps;
constexpr double kDeathAge = 1.2;
constexpr double kFadeDuration = 0.5;

inline bool Finite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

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


// The counts a correct run of the stack gives over 90 frames.
inline void ExpectHealthyStack(const Probe& probe)
{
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
}

}  // namespace nimbrel::test_support
