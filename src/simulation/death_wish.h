// CDeathActor: the actor that ends particles' lives. Each substep it tests every alive
// particle of its sets against one criterion (age, time since the first collision, too
// slow, too fast); a particle that meets it passes a probability test and then dies at once
// or starts dying; a dying particle dies when its pre-death time is over. It also cuts links
// to particles that are no longer born.
#pragma once

#include <cstdint>
#include <string_view>

#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "simulation/simulation_actor.h"

namespace nimbrel {

inline constexpr int8_t kDeathWishPriority = 90;

enum DeathMethod : int32_t {
    kDeathByAge = 0,
    kDeathByCollisionAge = 1,
    kDeathBySlowness = 2,
    kDeathByQuickness = 3,
};

// "AGE", "COLLISIONAGE", "SLOWNESS", "QUICKNESS"; null for any other number.
const char* DeathMethodWord(int32_t method);
// The method of a word, compared exactly; -1 when it names none.
int32_t DeathMethodFromWord(std::string_view word);

class CDeathActor : public CPlainActor {
public:
    int8_t Priority() const override;
    // Tests the alive particles, ends the dying ones whose time is over, rebuilds the lists
    // and clears links to particles that are not born.
    void ApplyToSet(CParticleSet& set) final;
    // The take decision for a particle that meets the criterion.
    void ApplyToParticle(Particle& particle) final;
    PassKind Kind() const override { return PassKind::kDeath; }
    // Draws for a take decision; by speed, who is taken depends on the moves.
    PassProfile Profile() const override
    {
        const bool bySpeed = method_ == kDeathBySlowness || method_ == kDeathByQuickness;
        PassProfile profile;
        profile.draws = Draws();
        profile.drawsReadMoves = profile.passesMovesOn = bySpeed;
        profile.fillsDyingList = preDeathDuration_ != 0.0;
        profile.kills = true;
        return profile;
    }

    // The pass's step for one particle by the list it is in: an alive particle that meets
    // the criterion faces the take decision, a dying one whose pre-death time is over dies.
    // The list rebuild and the link check follow separately. False when the particle's times
    // are as they were.
    bool Step(Particle& p, RandomStream& random) const
    {
        if (p.list == ParticleState::Alive) {
            if (MeetsCriterion(p)) return Take(p, random);
        } else if (p.list == ParticleState::Dying) {
            if (Time() - p.deathTime - preDeathDuration_ > 0.0) {
                Kill(p);
                return true;
            }
        }
        return false;
    }
    // The take decision, drawing from `random` when the probability lies strictly between 0
    // and 1.
    // True when the particle was taken.
    bool Take(Particle& p, RandomStream& random) const
    {
        bool taken;
        if (probability_ >= 1.0)
            taken = true;
        else if (probability_ <= 0.0)
            taken = false;
        else
            taken = random.Next() <= probability_;
        if (!taken) return false;
        if (preDeathDuration_ != 0.0)
            p.deathTime = ParticleTime(Time());
        else
            Kill(p);
        return true;
    }
    // Whether a take decision may draw a random number.
    bool Draws() const { return !(probability_ >= 1.0) && !(probability_ <= 0.0); }
    // How many numbers Step draws for the particle: it follows the same tests.
    int DrawsFor(const Particle& p) const
    {
        return Draws() && p.list == ParticleState::Alive && MeetsCriterion(p) ? 1 : 0;
    }
    bool MeetsCriterion(const Particle& p) const
    {
        const double t = Time();
        switch (method_) {
        case kDeathByAge:
            return t - p.birthTime - deathValue_ > 0.0;
        case kDeathByCollisionAge:
            return p.collisionTime != kTimeNotSet && t - p.collisionTime - deathValue_ > 0.0;
        case kDeathBySlowness:
            return Length(p.velocity) < deathValue_;
        case kDeathByQuickness:
            return Length(p.velocity) - deathValue_ > 0.0;
        default:
            return false;
        }
    }

    int32_t Method() const { return method_; }
    // Ignores a number that names no method.
    void SetMethod(int32_t method);
    // Seconds for the age methods, metres per second for the speed methods.
    double DeathValue() const { return deathValue_; }
    double& DeathValue() { return deathValue_; }
    void SetDeathValue(double value) { deathValue_ = value; }
    // How long a taken particle stays dying, seconds; 0 kills at once.
    double PreDeathDuration() const { return preDeathDuration_; }
    double& PreDeathDuration() { return preDeathDuration_; }
    void SetPreDeathDuration(double duration) { preDeathDuration_ = duration; }
    // Chance per substep that a particle meeting the criterion is taken.
    double Probability() const { return probability_; }
    double& Probability() { return probability_; }
    void SetProbability(double probability) { probability_ = probability; }

    // Makes the particle dead at the actor's time.
    void Kill(Particle& p) const
    {
        p.birthTime = kTimeNotSet;
        p.colour = kInitialParticleColour;
        p.deathTime = ParticleTime(Time());
        p.link = kNoLink;
        p.collisionTime = kTimeNotSet;
    }

private:
    int32_t method_ = kDeathByAge;
    double deathValue_ = 1.0;
    double preDeathDuration_ = 0.0;
    double probability_ = 1.0;
};

// A link that must be cut: to a record that is not born (unborn or dead), or to none of the
// set's records.
inline bool IsBrokenLink(const CParticleSet& set, const Particle& p)
{
    const Particle* target = set.Linked(p.link);
    return !target || target->birthTime == kTimeNotSet;
}

}  // namespace nimbrel
