// Emitter actors: births due from the rate, birth points and initial velocities, and the
// finishing of a birth at the emitter's world placement.
#include "simulation/fountain_emitter.h"

#include <cmath>

#include "geometry/matrix4d.h"
#include "geometry/quaternion.h"
#include "particles/particle_set.h"
#include "particles/unit_random.h"

namespace nimbrel {

// --- CEmitter ---------------------------------------------------------------------------------

int8_t CEmitter::Priority() const { return kEmitterPriority; }

void CEmitter::Update(double time) { CPositionedActor::Update(time); }

void CEmitter::ApplyToSet(CParticleSet& set)
{
    const ParticleList& unborn = set.UnbornList();
    if (unborn.Empty()) return;
    // The chain stays as it is while births change times; the rebuild sorts them afterwards.
    for (Particle& p : unborn) ApplyToParticle(p);
    set.RebuildLists();
}

void CEmitter::ApplyToParticle(Particle& particle) { FinishBirth(particle); }

void CEmitter::FinishBirth(Particle& p) const
{
    const Vector3D localPosition = p.position;
    const Vector3D localVelocity = p.velocity;
    p.birthTime = ParticleTime(Time());
    p.deathTime = kTimeNotSet;
    p.position = TransformPoint(localPosition, WorldMatrix());
    p.velocity = RotateByQuaternion(localVelocity, WorldRotation());
    if (inheritVelocity_ != 0.0) {
        // The velocity of the emitter's body at the new particle's position.
        const Vector3D body = WorldVelocity() + Cross(WorldAngularVelocity(), p.position - WorldPosition());
        p.velocity = p.velocity + inheritVelocity_ * body;
    }
    p.previousPosition = p.position;
}

// --- CRateEmitter -----------------------------------------------------------------------------

void CRateEmitter::Update(double time)
{
    const double x = (time - Time()) * parameters_.birthRate + fraction_;
    // x is never negative for a rate of 0 or more; a negative or undefined value (a rate read
    // from a damaged file) gives no births and carries nothing, and a count beyond the
    // 32-bit range is capped rather than converted out of range.
    if (x >= 2147483647.0) {
        birthsDue_ = INT32_MAX;
        fraction_ = 0.0;
    } else if (x > 0.0) {
        birthsDue_ = static_cast<int32_t>(x);
        fraction_ = x - birthsDue_;
    } else {
        birthsDue_ = 0;
        fraction_ = 0.0;
    }
    CEmitter::Update(time);
}

void CRateEmitter::Reset(double time)
{
    Update(time);
    emitted_ = 0;
    fraction_ = 0.0;
    birthsDue_ = 0;
}

void CRateEmitter::ApplyToSet(CParticleSet& set)
{
    const ParticleList& unborn = set.UnbornList();
    if (unborn.Empty()) return;
    int32_t n = birthsDue_;
    for (Particle* p = unborn.head; p && n > 0; p = p->next, --n) {
        ApplyToParticle(*p);
        ++emitted_;
    }
    set.RebuildLists();
}

void CRateEmitter::ApplyToParticle(Particle& particle)
{
    particle.velocity = InitialVelocity();
    FinishBirth(particle);
}

Vector3D CRateEmitter::InitialVelocity()
{
    const RateEmitterParameters& q = parameters_;
    const double speed = q.minSpeed + UnitRandom() * (q.maxSpeed - q.minSpeed);
    const double half = (q.minSpread + UnitRandom() * (q.maxSpread - q.minSpread)) * 0.5;
    const double c = kTwoPi * UnitRandom();
    return {std::cos(c) * std::sin(half) * speed, std::sin(c) * std::sin(half) * speed, std::cos(half) * speed};
}

// --- CEllipseEmitter --------------------------------------------------------------------------

void CEllipseEmitter::ApplyToParticle(Particle& particle)
{
    const double radius = UnitRandom();
    const double a = kTwoPi * UnitRandom();
    const double b = kTwoPi * UnitRandom();
    particle.position = {radius * std::sin(b) * std::sin(a), radius * std::cos(b), radius * std::sin(b) * std::cos(a)};
    CRateEmitter::ApplyToParticle(particle);
}

}  // namespace nimbrel
