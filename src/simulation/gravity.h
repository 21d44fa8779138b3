// CGravityActor: a uniform acceleration of adjustable strength along the actor's world +Z
// axis, added to every living particle of the connected sets in every substep.
#pragma once

#include "geometry/vector3d.h"
#include "particles/particle.h"
#include "simulation/positioned_actor.h"

namespace nimbrel {

class CGravityActor : public CPositionedActor {
public:
    static constexpr double kDefaultStrength = 9.81;

    // The placement at `time`, then force := strength × (0, 0, 1) turned by the world rotation.
    void Update(double time) override;
    // Adds the force to the particle's acceleration.
    void ApplyToParticle(Particle& particle) final { Push(particle); }
    void ApplyToSet(CParticleSet& set) final { CPositionedActor::ApplyToSet(set); }
    PassKind Kind() const override { return PassKind::kGravity; }
    void Push(Particle& particle) const { particle.acceleration += force_; }

    // Metres per second squared; negative values pull the other way.
    double Strength() const { return strength_; }
    double& Strength() { return strength_; }
    void SetStrength(double strength) { strength_ = strength; }
    // The acceleration of the last Update; (0, -1, 0) before the first one.
    const Vector3D& Force() const { return force_; }

private:
    double strength_ = kDefaultStrength;
    Vector3D force_{0.0, -1.0, 0.0};
};

}  // namespace nimbrel
