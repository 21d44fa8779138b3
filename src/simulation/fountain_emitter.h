// The emitter actors: CEmitter (finishes a birth at the emitter's placement), CRateEmitter
// (births per step from a rate, initial velocity in a cone around local +Z), CEllipseEmitter
// (birth points in the scaled unit sphere) and CFountainEmitter (the fountain's actor).
#pragma once

#include <algorithm>
#include <cstdint>
#include <numbers>

#include "geometry/vector3d.h"
#include "simulation/positioned_actor.h"

namespace nimbrel {

inline constexpr int8_t kEmitterPriority = 100;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The index range of the records a birth pass gave birth to, and how many they are.
struct BirthRange {
    uint32_t first = UINT32_MAX;
    uint32_t last = 0;
    uint32_t count = 0;

    bool Empty() const { return first > last; }
    // One more birth, at record `index`.
    void Add(uint32_t index)
    {
        if (index < first) first = index;
        if (index > last) last = index;
        ++count;
    }
    // The births of another pass as well.
    void Merge(const BirthRange& o)
    {
        if (o.Empty()) return;
        first = std::min(first, o.first);
        last = std::max(last, o.last);
        count += o.count;
    }
};

// An actor that gives particles birth. A particle handed to ApplyToParticle carries its
// birth point and velocity in the emitter's local axes; finishing the birth turns them into
// world values and starts the particle's life at the emitter's current time.
class CEmitter : public CPositionedActor {
public:
    int8_t Priority() const override;
    // The inherit-velocity factor is a plain value (nothing to evaluate); then the
    // placement at `time`, which becomes the emitter's current time.
    void Update(double time) override;
    // When the set has unborn particles: GiveBirths, then the set's lists are rebuilt.
    void ApplyToSet(CParticleSet& set) final;
    // Finishes the birth of a particle whose position and velocity are local.
    void ApplyToParticle(Particle& particle) override;
    PassKind Kind() const override { return PassKind::kEmitter; }
    // The births of one step in the set, from the head of its unborn list, without the list
    // rebuild: every unborn particle is born here. Particles of the list that an earlier
    // emitter of the same step gave birth to are passed over. Returns where the born records
    // lie.
    virtual BirthRange GiveBirths(CParticleSet& set);

    // How much of the emitter body's own motion a new particle takes along (0 = none).
    double InheritVelocity() const { return inheritVelocity_; }
    void SetInheritVelocity(double factor) { inheritVelocity_ = factor; }

    // The edited placement, for the item's fields: takes effect at the next Update.
    Vector3D& EditedPosition() { return MutableLocal().position; }
    Vector3D& EditedSize() { return MutableLocal().scale; }

protected:
    void FinishBirth(Particle& particle) const;

private:
    double inheritVelocity_ = 0.0;
};

// What a rate emitter's page edits.
struct RateEmitterParameters {
    double birthRate = 100.0;                // particles per second, never below 0
    double minSpeed = 1.0;                   // m/s
    double maxSpeed = 2.0;                   // m/s
    double minSpread = 0.0;                  // full cone angle, radians
    double maxSpread = std::numbers::pi / 4; // full cone angle, radians
};

class CRateEmitter : public CEmitter {
public:
    // Births due := whole part of the time since the last Update times the rate, plus the
    // fraction carried from before; the rest is carried on. Then CEmitter::Update.
    void Update(double time) override;
    // Update(time), then no births due, no fraction and an emitted count of 0.
    void Reset(double time) override;
    // Births-due unborn particles of the set are born, from the head of its unborn list.
    BirthRange GiveBirths(CParticleSet& set) override;
    // InitialVelocity as the local velocity, then the birth is finished.
    void ApplyToParticle(Particle& particle) override;
    // A local velocity inside the cone of half-angle spread / 2 around +Z, at a speed between
    // the two speeds. Draws three random numbers: speed, spread, turn about +Z.
    virtual Vector3D InitialVelocity();

    RateEmitterParameters& Parameters() { return parameters_; }
    const RateEmitterParameters& Parameters() const { return parameters_; }

    int32_t BirthsDue() const { return birthsDue_; }
    double Fraction() const { return fraction_; }
    uint32_t EmittedCount() const { return emitted_; }

private:
    RateEmitterParameters parameters_;
    uint32_t emitted_ = 0;
    double fraction_ = 0.0;
    int32_t birthsDue_ = 0;
};

// Birth points spread over the unit sphere in the emitter's local axes; the placement's
// size, rotation and position turn it into the scaled, turned and moved source shape.
class CEllipseEmitter : public CRateEmitter {
public:
    // Draws radius, then two angles; the radius is uniform, so points gather toward the
    // centre and the local y axis. Then as CRateEmitter.
    void ApplyToParticle(Particle& particle) override;
};

// The fountain's actor: an ellipse emitter.
class CFountainEmitter : public CEllipseEmitter {};

}  // namespace nimbrel
