// CDeathActor: the actor that ends particles' lives. Each substep it tests every alive
// particle of its sets against one criterion (age, time since the first collision, too
// slow, too fast); a particle that meets it passes a probability test and then dies at once
// or starts dying; a dying particle dies when its pre-death time is over. It also cuts links
// to particles that are no longer born.
#pragma once

#include <cstdint>
#include <string_view>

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
    void ApplyToSet(CParticleSet& set) override;
    // The take decision for a particle that meets the criterion.
    void ApplyToParticle(Particle& particle) override;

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
    void Kill(Particle& particle) const;

private:
    bool MeetsCriterion(const Particle& particle) const;

    int32_t method_ = kDeathByAge;
    double deathValue_ = 1.0;
    double preDeathDuration_ = 0.0;
    double probability_ = 1.0;
};

}  // namespace nimbrel
