// Wind actor: its update, and the force on one particle through the program-wide generator.
#include "simulation/wind.h"

#include <cmath>
#include <limits>

#include "particles/particle.h"

namespace nimbrel {

void CWindField::Update(double time)
{
    CPositionedActor::Update(time);
    direction_ = RotateByQuaternion({0.0, 0.0, 1.0}, WorldRotation());
    falloffWidth_ = falloffFraction_ * boundingRadius_;
    const double r = boundingRadius_;
    outside_.set = r > 0.0 && std::isfinite(r);
    outside_.radius = r;
    if (outside_.set) outside_.squared = LeastSquareReaching(r);
}

double CWindField::LeastSquareReaching(double radius)
{
    // r² rounded lies within a step or two of the answer.
    double s = radius * radius;
    while (s > 0.0 && std::sqrt(std::nextafter(s, 0.0)) >= radius) s = std::nextafter(s, 0.0);
    while (!(std::sqrt(s) >= radius)) s = std::nextafter(s, std::numeric_limits<double>::infinity());
    return s;
}

void CWindField::Reset(double time)
{
    // Keeps the actor's time in step with the world's reset, as every actor's is.
    StoreTime(time);
    direction_ = {0.0, 0.0, 1.0};
}

void CWindField::ApplyToParticle(Particle& particle)
{
    DrawFromUnitRandom([&](RandomStream& random) { Push(particle, random); });
}

Vector3D CWindField::ForceAt(const Vector3D& position) const
{
    Vector3D force;
    DrawFromUnitRandom([&](RandomStream& random) { force = ForceAt(position, random); });
    return force;
}

}  // namespace nimbrel
