// CIntegrator: the actor that moves the particles. Each step it turns the accelerations
// gathered since the previous step into velocity and position over the time since its last
// Update, then clears them. Runs first in every substep.
#pragma once

#include "particles/particle.h"
#include "simulation/positioned_actor.h"

namespace nimbrel {

inline constexpr int8_t kIntegratorPriority = 110;

class CIntegrator final : public CPositionedActor {
public:
    int8_t Priority() const override;
    PassKind Kind() const override { return PassKind::kIntegrator; }
    // It turns the forces into motion.
    PassProfile Profile() const override
    {
        PassProfile profile;
        profile.seesForces = true;
        return profile;
    }
    // dt := time - time of the last Update; then stores the time.
    void Update(double time) override;
    // Update(time), then dt := 0.
    void Reset(double time) override;
    // Alive list, then dying list.
    void ApplyToSet(CParticleSet& set) override;
    // previousPosition := position; velocity += acceleration dt; position += velocity dt;
    // acceleration := 0.
    void ApplyToParticle(Particle& particle) override;

    // Step duration of the last Update, seconds.
    double Dt() const { return dt_; }

    // The step of one particle; the simulation world's fused pass calls it as well.
    static void Step(Particle& p, double dt)
    {
        p.previousPosition = p.position;
        p.velocity += p.acceleration * dt;
        p.position += p.velocity * dt;
        p.acceleration = Vector3D();
    }

private:
    double dt_ = 0.0;
};

}  // namespace nimbrel
