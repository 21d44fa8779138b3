// The emitter actors: CEmitter (finishes a birth at the emitter's placement), CRateEmitter
// (births per step from a rate, initial velocity in a cone around local +Z), CEllipseEmitter
// (birth points in the scaled unit sphere) and CFountainEmitter (the fountain's actor).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numbers>

#include "geometry/vector3d.h"
#include "particles/unit_random.h"
#include "simulation/positioned_actor.h"
#include "simulation/trigonometry.h"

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
    // One birth (Bear) through the program-wide generator.
    void ApplyToParticle(Particle& particle) final;
    PassKind Kind() const override { return PassKind::kEmitter; }
    // The births of one step in the set, from the head of its unborn list, without the list
    // rebuild: the first BirthLimit() unborn particles are born here. Particles of the list
    // that an earlier emitter of the same step gave birth to are passed over. Returns where
    // the born records lie.
    BirthRange GiveBirths(CParticleSet& set);

    // The parts of a birth pass, for a pass that shares the births among threads:
    // - at most how many particles of one set a step gives birth to (every unborn one here);
    virtual uint32_t BirthLimit() const { return UINT32_MAX; }
    // - how many numbers each birth draws: every birth draws the same count;
    virtual int DrawsPerBirth() const { return 0; }
    // - what the births of a step need made beforehand (on up to `threads` threads) when
    //   `births` are due;
    virtual void PrepareBirths(uint32_t births, unsigned threads) { (void)births, (void)threads; }
    // - one birth, drawing from `random`; reads nothing but the emitter and the particle;
    //   finishes the birth of a particle whose position and velocity are local here;
    virtual void Bear(Particle& particle, RandomStream& random) const;
    // - notes `count` births given in one set.
    virtual void NoteBirths(uint32_t count) { (void)count; }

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
    uint32_t BirthLimit() const override { return birthsDue_ > 0 ? static_cast<uint32_t>(birthsDue_) : 0; }
    int DrawsPerBirth() const override { return kVelocityDraws; }
    // Fills the table of the cone's half-angles once enough births would use it.
    void PrepareBirths(uint32_t births, unsigned threads) override;
    // InitialVelocity as the local velocity, then the birth is finished.
    void Bear(Particle& particle, RandomStream& random) const override;
    void NoteBirths(uint32_t count) override;
    // A local velocity inside the cone of half-angle spread / 2 around +Z, at a speed between
    // the two speeds. Draws three random numbers: speed, spread, turn about +Z.
    Vector3D InitialVelocity(RandomStream& random) const;

    RateEmitterParameters& Parameters() { return parameters_; }
    const RateEmitterParameters& Parameters() const { return parameters_; }

    // The time, the births so far, the fraction of a birth and the births due.
    ActorState SaveState() const override;
    void RestoreState(const ActorState& state) override;

    int32_t BirthsDue() const { return birthsDue_; }
    double Fraction() const { return fraction_; }
    uint32_t EmittedCount() const { return emitted_; }

protected:
    static constexpr int kVelocityDraws = 3;

private:
    // The sine and cosine of the cone's half-angle for a spread index: a table filled by the
    // same function gives the same bits, and a birth costs far less. It serves the spreads it
    // was filled for.
    struct HalfAngleTable {
        HalfAngleTable();
        std::unique_ptr<SineCosine[]> values;  // kRandomValueCount, or none
        double minSpread = 0.0, maxSpread = 0.0;
        bool filled = false;
        uint32_t untabled = 0;  // births since the spreads changed, without the table
    };
    bool TableServes() const;
    SineCosine HalfAngle(uint32_t index) const;

    RateEmitterParameters parameters_;
    uint32_t emitted_ = 0;
    double fraction_ = 0.0;
    int32_t birthsDue_ = 0;
    HalfAngleTable halfAngles_;
};

// Birth points spread over the unit sphere in the emitter's local axes; the placement's
// size, rotation and position turn it into the scaled, turned and moved source shape.
class CEllipseEmitter : public CRateEmitter {
public:
    // Draws radius, then two angles; the radius is uniform, so points gather toward the
    // centre and the local y axis. Then as CRateEmitter.
    void Bear(Particle& particle, RandomStream& random) const override;
    int DrawsPerBirth() const override { return 3 + kVelocityDraws; }
};

// The fountain's actor: an ellipse emitter.
class CFountainEmitter : public CEllipseEmitter {};

}  // namespace nimbrel
