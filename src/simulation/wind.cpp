// Wind actor: the force on one particle from its place relative to the wind.
#include "simulation/wind.h"

#include <cmath>

#include "particles/particle.h"
#include "particles/unit_random.h"

namespace nimbrel {

namespace {
constexpr double kFullCircle = 6.28318530718;
}

void CWindField::Update(double time)
{
    CPositionedActor::Update(time);
    direction_ = RotateByQuaternion({0.0, 0.0, 1.0}, WorldRotation());
    falloffWidth_ = falloffFraction_ * boundingRadius_;
}

void CWindField::Reset(double time)
{
    // Keeps the actor's time in step with the world's reset, as every actor's is.
    StoreTime(time);
    direction_ = {0.0, 0.0, 1.0};
}

void CWindField::ApplyToParticle(Particle& particle) { particle.acceleration += ForceAt(particle.position); }

Vector3D CWindField::ForceAt(const Vector3D& position) const
{
    const Vector3D rel = position - WorldPosition();

    double f = 1.0;
    if (boundingRadius_ != 0.0) {
        const double d = Length(rel);
        if (d >= boundingRadius_) return {};
        if (falloffWidth_ > 0.0) f = (boundingRadius_ - d) / falloffWidth_;
    }

    const double s = forwardStrength_ * f;
    Vector3D force = direction_ * s;

    if (turbulence_ != 0.0) {
        const double r1 = UnitRandom();
        const double r2 = UnitRandom();
        const double r3 = UnitRandom();
        const double m = r1 * turbulence_ * s;
        const double theta = r2 * kFullCircle;
        const double phi = r3 * kFullCircle;
        force += Vector3D(m * std::sin(theta) * std::cos(phi), m * std::sin(theta) * std::sin(phi), m * std::cos(theta));
    }

    if (swirlStrength_ != 0.0 || inwardStrength_ != 0.0) {
        const Vector3D q = Cross(rel, direction_);
        if (swirlStrength_ != 0.0) force += q * (swirlStrength_ * f);
        if (inwardStrength_ != 0.0) force += Cross(q, direction_) * (inwardStrength_ * f);
    }
    return force;
}

}  // namespace nimbrel
