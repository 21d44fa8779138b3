// Emitter actors: births due from the rate, birth points and initial velocities, and the
// finishing of a birth at the emitter's world placement.
#include "simulation/fountain_emitter.h"

#include <bit>
#include <new>

#include "geometry/matrix4d.h"
#include "geometry/quaternion.h"
#include "particles/particle_set.h"
#include "simulation/parallel_for.h"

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
    uint32_t n = BirthLimit();
    if (n == 0) return born;
    PrepareBirths(std::min(n, set.UnbornList().count), 1);
    // The list stays as it is while births change times; the rebuild sorts them afterwards.
    for (Particle& p : set.UnbornList()) {
        if (!p.IsUnborn()) continue;
        ApplyToParticle(p);
        born.Add(static_cast<uint32_t>(&p - set.Records()));
        if (--n == 0) break;
    }
    NoteBirths(born.count);
    return born;
}

void CEmitter::ApplyToParticle(Particle& particle)
{
    DrawFromUnitRandom([&](RandomStream& random) { Bear(particle, random); });
}

void CEmitter::Bear(Particle& particle, RandomStream&) const { FinishBirth(particle); }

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

void CRateEmitter::Bear(Particle& particle, RandomStream& random) const
{
    particle.velocity = InitialVelocity(random);
    FinishBirth(particle);
}

void CRateEmitter::NoteBirths(uint32_t count)
{
    emitted_ += count;
    if (!TableServes()) halfAngles_.untabled += count;
}

Vector3D CRateEmitter::InitialVelocity(RandomStream& random) const
{
    const RateEmitterParameters& q = parameters_;
    const double speed = q.minSpeed + random.Next() * (q.maxSpeed - q.minSpeed);
    const SineCosine h = HalfAngle(random.NextIndex());
    const SineCosine& c = TurnAngle(random.NextIndex());  // 2π × UnitRandom()
    return {c.cosine * h.sine * speed, c.sine * h.sine * speed, h.cosine * speed};
}

// --- The cone's half-angles -------------------------------------------------------------------

namespace {

// The half-angle of the cone for a spread index: what a birth computes.
SineCosine ComputedHalfAngle(const RateEmitterParameters& q, uint32_t index)
{
    return PortableSineCosine((q.minSpread + RandomValueOf(index) * (q.maxSpread - q.minSpread)) * 0.5);
}

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

}  // namespace

CRateEmitter::HalfAngleTable::HalfAngleTable() : values(new (std::nothrow) SineCosine[kRandomValueCount]) {}

bool CRateEmitter::TableServes() const
{
    return halfAngles_.filled && SameBits(halfAngles_.minSpread, parameters_.minSpread) &&
           SameBits(halfAngles_.maxSpread, parameters_.maxSpread);
}

SineCosine CRateEmitter::HalfAngle(uint32_t index) const
{
    return TableServes() ? halfAngles_.values[index & 0x7FFFu] : ComputedHalfAngle(parameters_, index);
}

void CRateEmitter::PrepareBirths(uint32_t births, unsigned threads)
{
    HalfAngleTable& table = halfAngles_;
    if (!table.values || TableServes()) return;
    // The table costs about as much as as many births as it has entries: it is filled once
    // that many would use it.
    if (table.untabled + uint64_t{births} < kRandomValueCount) return;
    constexpr unsigned kParts = 64;
    auto fill = [&](unsigned part) {
        for (uint32_t i = part * (kRandomValueCount / kParts); i < (part + 1) * (kRandomValueCount / kParts); ++i)
            table.values[i] = ComputedHalfAngle(parameters_, i);
    };
    ParallelFor(threads, kParts, fill);
    table.minSpread = parameters_.minSpread;
    table.maxSpread = parameters_.maxSpread;
    table.filled = true;
    table.untabled = 0;
}

// --- CEllipseEmitter --------------------------------------------------------------------------

void CEllipseEmitter::Bear(Particle& particle, RandomStream& random) const
{
    const double radius = random.Next();
    const SineCosine& a = TurnAngle(random.NextIndex());  // 2π × UnitRandom()
    const SineCosine& b = TurnAngle(random.NextIndex());
    particle.position = {radius * b.sine * a.sine, radius * b.cosine, radius * b.sine * a.cosine};
    CRateEmitter::Bear(particle, random);
}

}  // namespace nimbrel
