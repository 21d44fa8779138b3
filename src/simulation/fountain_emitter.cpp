// Emitter actors: births due from the rate, birth points and initial velocities, and the
// finishing of a birth at the emitter's world placement.
#include "simulation/fountain_emitter.h"

#include "geometry/matrix4d.h"
#include "geometry/quaternion.h"
#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "simulation/trigonometry.h"

namespace nimbrel {

// --- CEmitter ---------------------------------------------------------------------------------

int8_t CEmitter::Priority() const { return kEmitterPriority; }

void CEmitter::Update(double time) { CPositionedActor::Update(time); }

void CEmitter::ApplyToSet(CParticleSet& set)
{
    if (set.UnbornList().Empty()) return;
    GiveBirths(set);
    set.RebuildLists();
}

BirthRange CEmitter::GiveBirths(CParticleSet& set)
{
    BirthRange born;
    // The list stays as it is while births change times; the rebuild sorts them afterwards.
    for (Particle& p : set.UnbornList()) {
        if (!p.IsUnborn()) continue;
        ApplyToParticle(p);
        born.Add(static_cast<uint32_t>(&p - set.Records()));
    }
    return born;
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

ActorState CRateEmitter::SaveState() const
{
    ActorState state = CEmitter::SaveState();
    // Both counts fit a double exactly.
    state.values[0] = static_cast<double>(emitted_);
    state.values[1] = fraction_;
    state.values[2] = static_cast<double>(birthsDue_);
    return state;
}

void CRateEmitter::RestoreState(const ActorState& state)
{
    CEmitter::RestoreState(state);
    emitted_ = static_cast<uint32_t>(state.values[0]);
    fraction_ = state.values[1];
    birthsDue_ = static_cast<int32_t>(state.values[2]);
}

BirthRange CRateEmitter::GiveBirths(CParticleSet& set)
{
    BirthRange born;
    int32_t n = birthsDue_;
    if (n <= 0) return born;
    for (Particle& p : set.UnbornList()) {
        if (!p.IsUnborn()) continue;
        ApplyToParticle(p);
        ++emitted_;
        born.Add(static_cast<uint32_t>(&p - set.Records()));
        if (--n == 0) break;
    }
    return born;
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
    const SineCosine& c = TurnAngle(UnitRandomIndex());  // 2π × UnitRandom()
    const SineCosine h = PortableSineCosine(half);
    return {c.cosine * h.sine * speed, c.sine * h.sine * speed, h.cosine * speed};
}

// --- CEllipseEmitter --------------------------------------------------------------------------

void CEllipseEmitter::ApplyToParticle(Particle& particle)
{
    const double radius = UnitRandom();
    const SineCosine& a = TurnAngle(UnitRandomIndex());  // 2π × UnitRandom()
    const SineCosine& b = TurnAngle(UnitRandomIndex());
    particle.position = {radius * b.sine * a.sine, radius * b.cosine, radius * b.sine * a.cosine};
    CRateEmitter::ApplyToParticle(particle);
}

}  // namespace nimbrel
